/*
 * Turns M3U playlist text into catalogue groups in two stages. ReadEntries walks the lines,
 * skipping a leading byte order mark, blank lines and directives. It pairs each #EXTINF, read by
 * ParseExtinf, with the next address line, and checks that each line is UTF-8 and that each
 * address survives the cipher. ParseM3uPlaylist then groups the pairs by group-title in order of
 * first appearance, settles each channel's id and name, and marks channels of the --paid groups as
 * vip. The first error stops the work, and line errors name their line through LinePrefix.
 */
#include "tools/admin/catalogue_m3u.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/codepage.h"
#include "base/text.h"
#include "tools/admin/text_lines.h"

namespace zeva::admin {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kExtinf = "#EXTINF:";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// One #EXTINF line: its attributes and the display name after the comma.
struct Extinf {
  size_t line = 0;
  std::map<std::string, std::string, std::less<>> attributes;
  std::string display_name;
};

// Reads `text` (the line after "#EXTINF:"): a duration, attributes
// key="value" separated by blanks, a comma, the display name.
std::optional<Extinf> ParseExtinf(std::string_view text, std::string* error) {
  // Example: '-1 tvg-id="101" group-title="News",Nine' gives the attributes tvg-id 101 and
  // group-title News, and the name Nine. The duration is only skipped, never stored; any run of
  // digits and dots, such as -1 or 10.5, is accepted.
  Extinf extinf;
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const size_t duration_start = at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const size_t digits_start = at;
  while (at < text.size() && ((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) ++at;
  if (at == digits_start) {
    *error = "#EXTINF must begin with a duration (-1 for a live channel), not '" +
             std::string(text.substr(duration_start, 20)) + "'";
    return std::nullopt;
  }
  for (;;) {
    const size_t before_blanks = at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) {
      *error = "#EXTINF has no comma before the channel's name";
      return std::nullopt;
    }
    if (text[at] == ',') {
      // Everything after the first comma outside quotes is the name, commas included.
      extinf.display_name = std::string(TrimBlanks(text.substr(at + 1)));
      return extinf;
    }
    // A comma may follow the previous token directly, but an attribute may not, so
    // '-1tvg-id="5",X' fails here.
    if (at == before_blanks) {
      *error = "#EXTINF attributes must be separated by blanks (at '" +
               std::string(text.substr(at, 20)) + "')";
      return std::nullopt;
    }
    const size_t key_start = at;
    while (at < text.size() && text[at] != '=' && text[at] != ',' && !IsBlank(text[at])) ++at;
    const std::string key(text.substr(key_start, at - key_start));
    if (key.empty()) {
      *error =
          "#EXTINF has an attribute without a name (at '" + std::string(text.substr(at, 20)) + "')";
      return std::nullopt;
    }
    if (at == text.size() || text[at] != '=') {
      *error = "#EXTINF attribute " + key + " has no =\"value\"";
      return std::nullopt;
    }
    if (++at == text.size() || text[at] != '"') {
      *error = "#EXTINF attribute " + key + ": the value must be in double quotes";
      return std::nullopt;
    }
    // The value runs to the next double quote. There is no escape, so a value cannot contain one.
    const size_t close = text.find('"', ++at);
    if (close == std::string_view::npos) {
      *error = "#EXTINF attribute " + key + ": the quote of its value does not close";
      return std::nullopt;
    }
    // emplace keeps the first of two attributes with the same name.
    extinf.attributes.emplace(key, std::string(text.substr(at, close - at)));
    at = close + 1;
  }
}

std::string Attribute(const Extinf& extinf, std::string_view key) {
  const auto it = extinf.attributes.find(key);
  return it == extinf.attributes.end() ? std::string() : std::string(TrimBlanks(it->second));
}

// A tvg-id that can stand as the channel's id as it is.
bool IsUsableId(std::string_view id) {
  // Requires one to nine digits with no leading zero: '101' passes, while '0', '0101' and
  // '1234567890' do not.
  return !id.empty() && id.size() <= 9 && id.front() != '0' &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Entry {
  Extinf extinf;
  std::string address;
};

// The #EXTINF/address pairs of the playlist, in order.
std::optional<std::vector<Entry>> ReadEntries(std::string_view input, const CipherKey& key,
                                              std::string* error) {
  if (input.substr(0, kBom.size()) == kBom) input.remove_prefix(kBom.size());
  std::vector<Entry> entries;
  std::optional<Extinf> pending;
  size_t number = 0;
  std::string_view line;
  while (NextLine(input, &line, &number)) {
    line = TrimBlanks(line);
    if (line.empty()) continue;
    // A line that changes on the round trip through UTF-16 is rejected as not UTF-8.
    if (Utf16ToUtf8(Utf8ToUtf16(line)) != line) {
      *error = LinePrefix(number) + "not UTF-8 text";
      return std::nullopt;
    }
    if (line.substr(0, kExtinf.size()) == kExtinf) {
      // Two #EXTINF lines in a row are an error, reported at the first of them.
      if (pending) {
        *error = LinePrefix(pending->line) + "#EXTINF without an address line after it";
        return std::nullopt;
      }
      std::string reason;
      pending = ParseExtinf(line.substr(kExtinf.size()), &reason);
      if (!pending) {
        *error = LinePrefix(number) + reason;
        return std::nullopt;
      }
      pending->line = number;
      continue;
    }
    // Directives are skipped even between an #EXTINF line and its address.
    if (line.front() == '#') continue;  // #EXTM3U, #EXTVLCOPT and other directives
    if (!pending) {
      *error = LinePrefix(number) + "an address without #EXTINF before it";
      return std::nullopt;
    }
    if (!AddressSurvivesCipher(Utf8ToUtf16(line), key)) {
      *error = LinePrefix(number) +
               "the address would not come back from the cipher (it must be text of the ANSI "
               "code page " +
               AnsiCodePageName() + ")";
      return std::nullopt;
    }
    entries.push_back({std::move(*pending), std::string(line)});
    pending.reset();
  }
  if (pending) {
    *error = LinePrefix(pending->line) + "#EXTINF without an address line after it";
    return std::nullopt;
  }
  return entries;
}

}  // namespace

std::optional<std::vector<CatalogueGroup>> ParseM3uPlaylist(
    std::string_view input, const std::vector<std::string>& paid_groups, const CipherKey& key,
    std::string* error) {
  const std::optional<std::vector<Entry>> entries = ReadEntries(input, key, error);
  if (!entries) return std::nullopt;

  // Numbers handed out must not take an id a later channel brings along.
  std::set<std::string> claimed;
  // Example: a channel without a tvg-id followed by one with tvg-id 1. The first gets 2, not 1,
  // and the second keeps 1.
  for (const Entry& entry : *entries) {
    const std::string id = Attribute(entry.extinf, "tvg-id");
    if (IsUsableId(id)) claimed.insert(id);
  }
  std::set<std::string> taken;
  long next_number = 1;

  std::vector<CatalogueGroup> groups;
  std::map<std::string, size_t> group_index;
  const std::set<std::string> paid(paid_groups.begin(), paid_groups.end());
  for (const Entry& entry : *entries) {
    std::string group = Attribute(entry.extinf, "group-title");
    if (group.empty()) group = kDefaultM3uGroup;
    // The first channel of a group fixes the group's position; later channels only look up its
    // index.
    const auto [it, added] = group_index.emplace(group, groups.size());
    if (added) groups.push_back({Utf8ToUtf16(group), {}});

    std::string id = Attribute(entry.extinf, "tvg-id");
    // A second channel with the same tvg-id gets the next free number instead. A generated number
    // skips both claimed and taken ids.
    if (!IsUsableId(id) || taken.count(id)) {
      do {
        id = std::to_string(next_number++);
      } while (claimed.count(id) || taken.count(id));
    }
    taken.insert(id);

    std::string name = entry.extinf.display_name;
    if (name.empty()) name = Attribute(entry.extinf, "tvg-name");
    // With neither a display name nor a tvg-name, the id serves as the name.
    if (name.empty()) name = id;
    // Paid is matched against the group name after trimming and after the default is applied, so
    // --paid with the default group's name marks channels that have no group-title.
    groups[it->second].channels.push_back({Utf8ToUtf16(id), Utf8ToUtf16(name),
                                           paid.count(group) ? u"1" : u"0",
                                           Utf8ToUtf16(entry.address)});
  }
  // This runs after all channels are placed, so every --paid name must match some group exactly;
  // naming one twice is harmless.
  for (const std::string& group : paid_groups) {
    if (!group_index.count(group)) {
      *error = "--paid " + group + ": the playlist has no such group";
      return std::nullopt;
    }
  }
  return groups;
}

}  // namespace zeva::admin
