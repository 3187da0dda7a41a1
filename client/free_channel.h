// The free path of a play request: the channel whose name is the tree label.
#pragma once

#include "base/text.h"
#include "client/channel_catalogue.h"

namespace zeva {

// The first channel of the list whose name equals the label exactly, or
// nullptr. A label shortened with ".." matches no channel.
const ChannelEntry* FindChannelByName(const ChannelEntryList& channels, TextView label);

}  // namespace zeva
