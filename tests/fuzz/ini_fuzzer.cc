// The INI reader and writer on arbitrary file text: lookups never fail, and
// an assignment is read back while every other key keeps its value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/ini.h"
#include "base/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zeva::Text content =
      zeva::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  const zeva::Text before_other = zeva::IniLookup(content, u"other", u"Key");
  zeva::IniLookup(content, u"ZEVA ", u"ServerUrl");
  const zeva::Text after = zeva::IniAssign(content, u"ZEVA ", u"StaticsFlag", u"TRUE");
  if (zeva::IniLookup(after, u"ZEVA", u"StaticsFlag") != u"TRUE") abort();
  if (zeva::IniLookup(after, u"other", u"Key") != before_other) abort();
  return 0;
}
