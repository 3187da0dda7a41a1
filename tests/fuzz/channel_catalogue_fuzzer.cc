// Any bytes as the catalogue file. Besides the sanitizers it checks the shape
// of what was read: group ids count from 0, and every channel belongs to a
// group read before it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/text.h"
#include "client/channel_catalogue.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// One file per fuzzing process, removed when the process ends.
struct CatalogueFile {
  CatalogueFile()
      : path(std::filesystem::temp_directory_path() /
             ("zeva-fuzz-tvchannel-" + std::to_string(getpid()) + ".xml")) {}
  ~CatalogueFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  const std::filesystem::path path;
};

const std::filesystem::path& CataloguePath() {
  static const CatalogueFile file;
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(CataloguePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  zeva::ChannelGroupList groups;
  zeva::ChannelEntryList channels;
  zeva::LoadChannelCatalogue(zeva::Utf8ToUtf16(CataloguePath().string()), groups, channels);

  for (size_t i = 0; i < groups.size(); ++i) Check(groups[i]->id == int32_t(i));
  int32_t previous = 0;
  for (const auto& channel : channels) {
    Check(channel->group_id >= previous && channel->group_id < int32_t(groups.size()));
    previous = channel->group_id;
  }
  return 0;
}
