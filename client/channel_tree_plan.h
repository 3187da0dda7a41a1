// What the channel tree holds for a catalogue: each group in list order with
// its channels (those whose group id is the group's id, in list order) and
// the labels they are shown with.
#pragma once

#include <vector>

#include "base/text.h"
#include "client/channel_catalogue.h"

namespace zeva {

struct PlannedChannel {
  Text label;
  const ChannelEntry* channel = nullptr;
};

struct PlannedGroup {
  const ChannelGroup* group = nullptr;
  std::vector<PlannedChannel> channels;
};

std::vector<PlannedGroup> PlanChannelTree(const ChannelGroupList& groups,
                                          const ChannelEntryList& channels);

}  // namespace zeva
