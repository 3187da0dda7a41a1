// Character and entity references in the text of the XML reader.
#pragma once

#include <cstdint>
#include <string>

namespace zeva {

// Decodes the bytes text[first..last] (inclusive): numeric references
// (&#65; &#x42;) become UTF-8, the five named codes (&lt; &amp; &gt; &apos;
// &quot;) their byte; everything else is copied. `text` holds `size` bytes
// followed by a zero byte: the ';' of a numeric reference is looked for up to
// 7 bytes on, which may be past `last`.
std::string DecodeXmlText(const char* text, int32_t size, int32_t first, int32_t last);

}  // namespace zeva
