/*
 * Pulls the title and the first image out of a logo page's HTML with plain text searches, not a
 * parser. Tags are found in an ASCII-folded copy while values are cut from the original text,
 * which has the same offsets. Text is entity-decoded, the title's blanks are collapsed, and UTF-8
 * is converted to UTF-16. LogoImagePath then joins the image's relative reference to the page's
 * directory.
 */
#include "client/logo_page.h"

#include <cctype>
#include <string>

#include "base/text.h"

namespace zeva {
namespace {

// Only the seven listed entities are replaced, and any other '&' is copied unchanged, so "&copy;"
// stays as it is. Example: "a&amp;b" gives "a&b".
std::string DecodeEntities(std::string_view text) {
  static constexpr struct {
    std::string_view name;
    char value;
  } kEntities[] = {{"&amp;", '&'},  {"&lt;", '<'},    {"&gt;", '>'},  {"&quot;", '"'},
                   {"&#39;", '\''}, {"&apos;", '\''}, {"&nbsp;", ' '}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& entity : kEntities) {
        if (text.substr(i, entity.name.size()) == entity.name) {
          out.push_back(entity.value);
          i += entity.name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out.push_back(text[i++]);
  }
  return out;
}

// Runs of spaces, tabs and line breaks become one space, and leading and trailing runs vanish: "
// a \n b " gives "a b".
std::string CollapseBlanks(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      blank = !out.empty();
      continue;
    }
    if (blank) out.push_back(' ');
    blank = false;
    out.push_back(c);
  }
  return out;
}

// The value of attribute `name` inside one tag's text (quoted or bare).
std::string Attribute(std::string_view tag, std::string_view name) {
  const std::string lower = FoldAsciiCase(tag);
  for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
    // The name counts only right after whitespace, so "data-src" or "xsrc" never match "src", and
    // a name at the tag's very start cannot match either.
    const bool starts_word = at > 0 && (std::isspace(static_cast<unsigned char>(lower[at - 1])));
    size_t p = at + name.size();
    while (p < lower.size() && lower[p] == ' ') ++p;
    if (!starts_word || p >= lower.size() || lower[p] != '=') continue;
    ++p;
    while (p < lower.size() && lower[p] == ' ') ++p;
    if (p >= lower.size()) return {};
    // A quoted value runs to the matching quote, while a bare value stops at whitespace, '>' or
    // '/'.
    const char quote = tag[p];
    if (quote == '"' || quote == '\'') {
      const size_t end = tag.find(quote, p + 1);
      if (end == std::string::npos) return {};
      return std::string(tag.substr(p + 1, end - p - 1));
    }
    size_t end = p;
    while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) &&
           tag[end] != '>' && tag[end] != '/') {
      ++end;
    }
    return std::string(tag.substr(p, end - p));
  }
  return {};
}

}  // namespace

LogoPage ParseLogoPage(std::string_view html) {
  LogoPage page;
  const std::string lower = FoldAsciiCase(html);
  const size_t title = lower.find("<title");
  if (title != std::string::npos) {
    const size_t open_end = lower.find('>', title);
    // The closing tag is searched for after the opening tag's end, so the title is the text
    // between the two.
    const size_t close = lower.find("</title", open_end == std::string::npos ? title : open_end);
    if (open_end != std::string::npos && close != std::string::npos) {
      page.title = Utf8ToUtf16(
          CollapseBlanks(DecodeEntities(html.substr(open_end + 1, close - open_end - 1))));
    }
  }
  for (size_t img = lower.find("<img"); img != std::string::npos;
       img = lower.find("<img", img + 4)) {
    const char after = img + 4 < lower.size() ? lower[img + 4] : '\0';
    // Skips tags such as "<image" or "<imgx", whose names merely begin with img.
    if (!std::isspace(static_cast<unsigned char>(after)) && after != '/' && after != '>') continue;
    const size_t end = lower.find('>', img);
    if (end == std::string::npos) break;
    const std::string_view tag = html.substr(img, end - img);
    page.image = Utf8ToUtf16(DecodeEntities(Attribute(tag, "src")));
    page.image_alt = Utf8ToUtf16(DecodeEntities(Attribute(tag, "alt")));
    // Only the first real img tag is read.
    break;
  }
  return page;
}

Text LogoImagePath(TextView page_directory, TextView image) {
  if (image.empty()) return {};
  // References containing a colon or "..", or starting with a slash or backslash, give an empty
  // path, so only relative references below the page directory are joined. Forward slashes become
  // backslashes: "img/logo.png" under "C:\page" gives "C:\page\img\logo.png".
  if (image.find(u':') != TextView::npos || image.find(u"..") != TextView::npos ||
      image.front() == u'/' || image.front() == u'\\') {
    return {};
  }
  Text path(page_directory);
  path += u'\\';
  for (char16_t c : image) path += c == u'/' ? u'\\' : c;
  return path;
}

}  // namespace zeva
