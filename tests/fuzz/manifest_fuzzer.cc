// The manifest reader (libxml2 DOM, values, target paths), the check of the
// entries' paths, the signature check and the PE version reader on arbitrary
// bytes. An entry the check lets through lies inside its base directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "updater/entry_path.h"
#include "updater/manifest_signature.h"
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
  if (size >= zeva::kManifestSignatureSize &&
      zeva::VerifyManifestSignature(bytes.substr(zeva::kManifestSignatureSize),
                                    bytes.substr(0, zeva::kManifestSignatureSize),
                                    zeva::BuiltInUpdateKey())) {
    __builtin_trap();  // nobody forges a signature by chance
  }
  const zeva::InstallDirectories dirs{u"C:\\P", u"C:\\W", u"C:\\W\\S"};
  zeva::CUpdateFileList list(dirs);
  list.LoadManifest(zeva::Utf8ToUtf16(path), zeva::CreateXmlDomDocument);
  for (const auto& e : list.Entries()) {
    if (e.target_path.empty()) __builtin_trap();
    if (zeva::CheckEntry(e, dirs) == zeva::EntryRefusal::kPath) continue;
    const zeva::TextView target = e.target_path;
    const bool inside = target.starts_with(u"C:\\P\\") || target.starts_with(u"C:\\W\\");
    const bool climbs = target.find(u"\\..\\") != zeva::TextView::npos ||
                        target.find(u"\\.\\") != zeva::TextView::npos ||
                        target.find(u"\\\\") != zeva::TextView::npos;
    if (!inside || climbs) __builtin_trap();
  }
  return 0;
}
