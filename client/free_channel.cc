/*
 * Linear search for the first channel whose name equals a tree label exactly; null entries are
 * skipped.
 */
#include "client/free_channel.h"

namespace zeva {

const ChannelEntry* FindChannelByName(const ChannelEntryList& channels, TextView label) {
  for (const auto& channel : channels) {
    if (channel && channel->name == label) return channel.get();
  }
  return nullptr;
}

}  // namespace zeva
