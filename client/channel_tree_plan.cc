#include "client/channel_tree_plan.h"

#include <unordered_map>

#include "client/channel_label.h"

namespace zeva {

std::vector<PlannedGroup> PlanChannelTree(const ChannelGroupList& groups,
                                          const ChannelEntryList& channels) {
  std::vector<PlannedGroup> plan;
  plan.reserve(groups.size());
  // The same result as one pass over the channels per group (groups ×
  // channels comparisons), in one pass. Two groups with one id, which the
  // reader never makes, would both get the channels of that id.
  std::unordered_map<int32_t, std::vector<size_t>> groups_of_id;
  for (const auto& group : groups) {
    groups_of_id[group->id].push_back(plan.size());
    plan.push_back({group.get(), {}});
  }
  for (const auto& channel : channels) {
    auto found = groups_of_id.find(channel->group_id);
    if (found == groups_of_id.end()) continue;
    for (size_t index : found->second) {
      plan[index].channels.push_back({MakeChannelLabel(channel->name, channel->vip), channel.get()});
    }
  }
  return plan;
}

}  // namespace zeva
