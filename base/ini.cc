/*
 * Looks up and assigns INI values by working on the decoded text line by line. A file is decoded
 * by its byte-order mark as UTF-8 or UTF-16LE, or otherwise as ANSI, and writing encodes in the
 * same form, so a file keeps its encoding. Section and key names match after trimming and case
 * folding. IniAssign rebuilds the text with every line and line break it does not change left
 * exactly as it was.
 */
#include "base/ini.h"

#include <vector>

#include "base/codepage.h"
#include "base/file.h"

namespace zeva {
namespace {

struct Line {
  TextView text;     // without its line break
  TextView newline;  // "\r\n", "\n", "\r" or empty at the end of the file
};

// Each line keeps its own break so the text can be rebuilt exactly: "a\r\nb" gives ("a", "\r\n")
// and ("b", ""). Empty content gives no lines, and content ending in a break gives no empty last
// line.
std::vector<Line> SplitLines(TextView content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of(u"\r\n", pos);
    if (end == TextView::npos) {
      lines.push_back({content.substr(pos), {}});
      break;
    }
    size_t nl = (content[end] == u'\r' && end + 1 < content.size() && content[end + 1] == u'\n')
                    ? 2
                    : 1;
    lines.push_back({content.substr(pos, end - pos), content.substr(end, nl)});
    pos = end + nl;
  }
  return lines;
}

// The name of a section line "[name]", trimmed; false for any other line.
bool SectionName(TextView line, Text& name) {
  Text t = Trim(line);
  if (t.size() < 2 || t.front() != u'[') return false;
  size_t close = t.find(u']');
  // An unclosed "[name" still counts as a section, named by everything after the bracket.
  if (close == Text::npos) close = t.size();
  name = Trim(TextView(t).substr(1, close - 1));
  return true;
}

// Key and raw value of a "key=value" line; false for a line without '='.
bool KeyValue(TextView line, Text& key, Text& value) {
  size_t eq = line.find(u'=');
  if (eq == TextView::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

Text Unquote(Text value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
      value.back() == value.front()) {
    // Only a matching pair of quotes is stripped: 'a' gives a, while "a' stays as it is.
    return value.substr(1, value.size() - 2);
  }
  return value;
}

enum class Encoding { kAnsi, kUtf8, kUtf16 };

Text Decode(const std::string& bytes, Encoding& encoding) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    encoding = Encoding::kUtf8;
    return Utf8ToUtf16(std::string_view(bytes).substr(3));
  }
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) {
    encoding = Encoding::kUtf16;
    // An odd trailing byte is dropped by the integer division.
    Text out((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i) {
      out[i] = char16_t(uint8_t(bytes[2 + 2 * i]) | (uint8_t(bytes[3 + 2 * i]) << 8));
    }
    return out;
  }
  encoding = Encoding::kAnsi;
  return AnsiToText(bytes);
}

std::string Encode(TextView text, Encoding encoding) {
  switch (encoding) {
    case Encoding::kUtf8:
      return "\xEF\xBB\xBF" + Utf16ToUtf8(text);
    case Encoding::kUtf16: {
      std::string out = "\xFF\xFE";
      for (char16_t c : text) {
        out.push_back(char(c & 0xFF));
        out.push_back(char(c >> 8));
      }
      return out;
    }
    case Encoding::kAnsi:
      break;
  }
  return TextToAnsi(text);
}

}  // namespace

Text IniLookup(TextView content, TextView section, TextView key) {
  const Text want_section = Trim(section), want_key = Trim(key);
  bool inside = false;
  Text name, k, v;
  for (const Line& line : SplitLines(content)) {
    if (SectionName(line.text, name)) {
      // Each section line decides anew, so a section that appears again later in the file is
      // searched too.
      inside = EqualsFolded(name, want_section);
      continue;
    }
    // The first matching key wins; lines without '=' are skipped.
    if (inside && KeyValue(line.text, k, v) && EqualsFolded(k, want_key)) return Unquote(v);
  }
  return {};
}

Text IniAssign(TextView content, TextView section, TextView key, TextView value) {
  const Text want_section = Trim(section), want_key = Trim(key);
  const std::vector<Line> lines = SplitLines(content);
  // The line break the file already uses, for the lines we add.
  TextView newline = u"\r\n";
  for (const Line& line : lines) {
    if (!line.newline.empty()) {
      newline = line.newline;
      break;
    }
  }
  // The value is written exactly as given, without quotes, after the trimmed key.
  const Text entry = want_key + u"=" + Text(value);

  Text name, k, v;
  bool inside = false;
  size_t section_line = lines.size(), last_entry = lines.size();
  size_t replace = lines.size();
  // The scan stops at the first matching key, or at the first section line after the wanted
  // section; only the first occurrence of the section is considered.
  for (size_t i = 0; i < lines.size() && replace == lines.size(); ++i) {
    if (SectionName(lines[i].text, name)) {
      if (inside) break;  // the section ended without the key
      inside = EqualsFolded(name, want_section);
      // last_entry starts at the header, so an empty section gets the new entry directly below its
      // header.
      if (inside) section_line = last_entry = i;
      continue;
    }
    if (!inside) continue;
    // Blank lines are not entries, so a new key goes after the section's last non-blank line,
    // ahead of any blank lines that separate it from the next section.
    if (!Trim(lines[i].text).empty()) last_entry = i;
    if (KeyValue(lines[i].text, k, v) && EqualsFolded(k, want_key)) replace = i;
  }

  Text out;
  out.reserve(content.size() + entry.size() + 16);
  auto append_line = [&](TextView text, TextView nl) {
    out.append(text);
    out.append(nl);
  };
  if (section_line == lines.size()) {
    // A new section at the end of the file.
    for (const Line& line : lines) append_line(line.text, line.newline);
    // A last line without a break gets the file's break first: "[x]\nb=2" becomes
    // "[x]\nb=2\n[s]\nkey=v\n".
    if (!out.empty() && lines.back().newline.empty()) out.append(newline);
    append_line(u"[" + want_section + u"]", newline);
    append_line(entry, newline);
    return out;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == replace) {
      // The replaced line keeps its own break, or none when it was the file's last line.
      append_line(entry, lines[i].newline.empty() ? TextView() : lines[i].newline);
      continue;
    }
    append_line(lines[i].text, lines[i].newline);
    if (replace == lines.size() && i == last_entry) {
      // When the section's last entry is the file's last line and has no break, a break is added
      // first so the new entry starts on its own line.
      if (lines[i].newline.empty()) out.append(newline);
      append_line(entry, newline);
    }
  }
  return out;
}

Text ReadIniValue(TextView file, TextView section, TextView key) {
  auto bytes = ReadFileBytes(file);
  // A missing or unreadable file reads as an empty value, the same as a missing key.
  if (!bytes) return {};
  Encoding encoding;
  return IniLookup(Decode(*bytes, encoding), section, key);
}

bool WriteIniValue(TextView file, TextView section, TextView key, TextView value) {
  Encoding encoding = Encoding::kAnsi;
  Text content;
  // A missing file starts as empty content and is written as ANSI.
  if (auto bytes = ReadFileBytes(file)) content = Decode(*bytes, encoding);
  // The whole file is rewritten through WriteFileAtomic, so a failure leaves the old file
  // untouched.
  return WriteFileAtomic(file, Encode(IniAssign(content, section, key, value), encoding));
}

}  // namespace zeva
