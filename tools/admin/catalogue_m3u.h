// An operator's M3U/M3U8 playlist read as a catalogue:
//
//   #EXTM3U                                                   (optional)
//   #EXTINF:-1 tvg-id="101" tvg-name="KBS1" group-title="뉴스",KBS 1 HD
//   http://example.net/live/kbs1.m3u8
//
// UTF-8 with or without a byte order mark, lines ending in LF or CR LF.
// Each #EXTINF names the channel of the next address line (other "#" lines
// between them are ignored). Groups follow group-title in order of first
// appearance; a channel without one joins kDefaultM3uGroup. The id is
// tvg-id when that is a number of 1 to 9 digits without leading zero that no
// earlier channel holds, otherwise the smallest number from 1 up that no
// channel's tvg-id claims and no earlier channel holds. The name is the text
// after the comma, or tvg-name when that is empty, or the id when both are.
// A channel is paid (vip "1") when its group is one of `paid_groups`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/channel_catalogue_writer.h"
#include "client/text_cipher.h"

namespace zeva::admin {

inline constexpr char kDefaultM3uGroup[] = "기타";

// The groups, or nothing with *error = "line N: ..." for the first line it
// cannot read: an #EXTINF without an address line after it, an address
// without #EXTINF before it, a malformed #EXTINF (its duration, an attribute
// without a quoted value, a quote that does not close), text that is not
// UTF-8, an address the cipher would not give back under `key`; or a paid
// group the playlist does not have.
std::optional<std::vector<CatalogueGroup>> ParseM3uPlaylist(
    std::string_view input, const std::vector<std::string>& paid_groups, const CipherKey& key,
    std::string* error);

}  // namespace zeva::admin
