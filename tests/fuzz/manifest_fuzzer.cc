// The manifest reader (libxml2 DOM, values, target paths) and the PE version
// reader on arbitrary bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "updater/pe_version.h"
#include "updater/update_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zeva-manifest-fuzz-" + std::to_string(getpid()) + ".xml";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zeva::ReadFixedVersionInfo(bytes);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  zeva::CUpdateFileList list(zeva::InstallDirectories{u"C:\\P", u"C:\\W", u"C:\\W\\S"});
  list.LoadManifest(zeva::Utf8ToUtf16(path), zeva::CreateXmlDomDocument);
  for (const auto& e : list.Entries()) {
    if (e.target_path.empty()) __builtin_trap();
  }
  return 0;
}
