// The tab-separated form of a catalogue that `zeva-admin catalogue` prints
// and reads, UTF-8, one record a line:
//
//   group<TAB>ID<TAB>NAME                                (show prints these,
//   channel<TAB>GROUP ID<TAB>ID<TAB>NAME<TAB>VIP<TAB>STREAM ADDRESS  then these)
//   GROUP NAME<TAB>ID<TAB>NAME<TAB>VIP<TAB>STREAM ADDRESS   (the operator's rows)
//
// Inside a value a tab, line feed, carriage return and backslash are written
// \t, \n, \r and \\. build takes both forms, so the output of show can be
// edited and built again; a row joins the group before it when that group has
// the same name, and starts a new group otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/channel_catalogue.h"
#include "client/channel_catalogue_writer.h"
#include "client/text_cipher.h"

namespace zeva::admin {

std::string EscapeTsvField(std::string_view utf8);
// Nothing for a backslash that starts none of the four escapes.
std::optional<std::string> UnescapeTsvField(std::string_view field);

// The lines of show: the groups, then the channels, in list order.
std::string FormatCatalogueLines(const ChannelGroupList& groups, const ChannelEntryList& channels);

// The groups the lines describe, or nothing with *error = "line N: ..." for
// the first line that is malformed or whose stream address would not come
// back from the cipher under `key`.
std::optional<std::vector<CatalogueGroup>> ParseCatalogueLines(std::string_view input,
                                                               const CipherKey& key,
                                                               std::string* error);

}  // namespace zeva::admin
