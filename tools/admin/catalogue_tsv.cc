/*
 * Converts a channel catalogue to and from tab-separated UTF-8 lines. FormatCatalogueLines writes
 * every group as a group line, then every channel as a channel line that names its group by id,
 * passing each value through EscapeTsvField. ParseCatalogueLines reads the lines back with
 * NextLine, splits them on tabs, undoes the escapes with UnescapeTsvField and builds
 * CatalogueGroup values in line order. It stops at the first bad line, reporting it through
 * LinePrefix, and keeps a map of the group ids seen so far so that later channel lines can find
 * their group.
 */
#include "tools/admin/catalogue_tsv.h"

#include <map>

#include "base/codepage.h"
#include "base/text.h"
#include "tools/admin/text_lines.h"

namespace zeva::admin {
namespace {

// Always returns at least one field: an empty line gives one empty field, and "a", tab, tab, "b"
// gives "a", "" and "b". On the last field tab is npos, so tab - start wraps and substr takes the
// rest of the line.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

// The backslash is escaped as well, so that UnescapeTsvField can tell a literal backslash from the
// start of an escape. For example, a value of a, a real tab and b becomes the four characters a,
// backslash, t and b.
std::string EscapeTsvField(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reads a backslash and the character after it as one unit. A lone trailing backslash, or any
// character after it other than t, n, r or backslash, gives nothing, so this undoes exactly what
// EscapeTsvField writes.
std::optional<std::string> UnescapeTsvField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    // A backslash in the last position has nothing after it to escape.
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

// Group lines come first so that a parser has seen every group id before any channel line names
// it.
std::string FormatCatalogueLines(const ChannelGroupList& groups, const ChannelEntryList& channels) {
  std::string out;
  for (const auto& group : groups) {
    out += "group\t" + std::to_string(group->id) + "\t" + EscapeTsvField(Utf16ToUtf8(group->name)) +
           "\n";
  }
  for (const auto& channel : channels) {
    out += "channel\t" + std::to_string(channel->group_id);
    // This order gives the channel line's fields 2 to 5, which ParseCatalogueLines reads back in
    // the same order.
    for (const Text* value :
         {&channel->id, &channel->name, &channel->vip, &channel->stream_address}) {
      out += "\t" + EscapeTsvField(Utf16ToUtf8(*value));
    }
    out += "\n";
  }
  return out;
}

std::optional<std::vector<CatalogueGroup>> ParseCatalogueLines(std::string_view input,
                                                               const CipherKey& key,
                                                               std::string* error) {
  std::vector<CatalogueGroup> groups;
  // Keyed by the id text as written, still escaped, and valued by an index into groups.
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, size_t, std::less<>> group_by_label;  // the ids of group lines
  size_t number = 0;
  std::string_view line;
  while (NextLine(input, &line, &number)) {
    if (line.empty()) continue;

    // A line that does not come back unchanged from the round trip through UTF-16 is taken as not
    // UTF-8.
    if (Utf16ToUtf8(Utf8ToUtf16(line)) != line) {
      *error = LinePrefix(number) + "not UTF-8 text";
      return std::nullopt;
    }
    const std::vector<std::string_view> raw = SplitTabs(line);
    std::vector<Text> fields;
    for (std::string_view field : raw) {
      const std::optional<std::string> value = UnescapeTsvField(field);
      if (!value) {
        *error = LinePrefix(number) +
                 "a backslash must start \\t, \\n, \\r or \\\\ (write \\\\ for a backslash)";
        return std::nullopt;
      }
      fields.push_back(Utf8ToUtf16(*value));
    }

    CatalogueChannel* channel = nullptr;
    // A group line needs exactly 3 fields. Any other 3-field line falls through to the error
    // below.
    if (raw.size() == 3 && raw[0] == "group") {
      // emplace does not insert when the id is already in the map, which is how a duplicate id is
      // caught.
      if (!group_by_label.emplace(std::string(raw[1]), groups.size()).second) {
        *error = LinePrefix(number) + "group id " + std::string(raw[1]) + " given twice";
        return std::nullopt;
      }
      groups.push_back({fields[2], {}});
    } else if (raw.size() == 6 && raw[0] == "channel") {
      const auto group = group_by_label.find(raw[1]);
      if (group == group_by_label.end()) {
        *error = LinePrefix(number) + "no group line with id " + std::string(raw[1]) +
                 " comes before this channel";
        return std::nullopt;
      }
      channel = &groups[group->second].channels.emplace_back(
          CatalogueChannel{fields[2], fields[3], fields[4], fields[5]});
    } else if (raw.size() == 5) {
      if (groups.empty() || groups.back().name != fields[0]) groups.push_back({fields[0], {}});
      channel = &groups.back().channels.emplace_back(
          CatalogueChannel{fields[1], fields[2], fields[3], fields[4]});
    } else {
      *error = LinePrefix(number) +
               "expected 5 values separated by tabs: group, channel id, name, vip, stream address";
      return std::nullopt;
    }
    // Only lines that added a channel are checked. The channel is already appended when the check
    // fails, but the whole result is then dropped.
    if (channel && !AddressSurvivesCipher(channel->stream_address, key)) {
      *error = LinePrefix(number) +
               "the stream address would not come back from the cipher (it must be text of the "
               "ANSI code page " +
               AnsiCodePageName() + ", without zero characters)";
      return std::nullopt;
    }
  }
  return groups;
}

}  // namespace zeva::admin
