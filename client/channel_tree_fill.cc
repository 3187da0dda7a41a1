// Filling the channel tree in slices between the window's other messages.
//
// What it costs is measured under Wine, whose tree view makes three things
// expensive at 200 000 channels: finding an item by its handle (a linear
// search of every item, whenever a message names one), expanding an item
// it has laid out (a walk over every row shown), and measuring each label
// (once, when the item is first laid out). So every group goes in first,
// at the front of the item table, and is marked expanded before the control
// has laid anything out; the channels then go in with redrawing off, a
// slice at a time, and turning redrawing on after each slice lays out just
// that slice's labels with one cheap walk over the rows.
#include <algorithm>

#include "client/channel_tree_ctrl.h"
#include "resources/zeva_ids.h"

namespace zeva {
namespace {

// A slice inserts as many channels as should take kSliceTargetMs with their
// laying out, from what the previous slice cost per channel: the laying out
// grows with the rows already in the tree, and a slow moment of a shared
// machine shortens the next slice. The first, inside PopulateChannelTree,
// fills a small catalogue completely and a large one's first screenful.
constexpr DWORD kSliceTargetMs = 40;
constexpr size_t kFirstSliceChannels = 4000;
constexpr size_t kFewestSliceChannels = 200;
constexpr size_t kMostSliceChannels = 20000;

}  // namespace

void CChannelTreeCtrl::PopulateChannelTree(const ChannelGroupList& groups,
                                           const ChannelEntryList& channels) {
  if (fill_) KillTimer(kFillTimer);
  fill_ = std::make_unique<Filling>();
  fill_->plan = PlanChannelTree(groups, channels);
  size_t channel_count = 0;
  for (const PlannedGroup& planned : fill_->plan) channel_count += planned.channels.size();
  decor_.reserve(decor_.size() + fill_->plan.size() + channel_count);
  channel_items_.clear();
  channel_items_.reserve(channel_count);

  SendMessage(WM_SETREDRAW, FALSE);
  fill_->groups.reserve(fill_->plan.size());
  for (const PlannedGroup& planned : fill_->plan) {
    const HTREEITEM group = InsertDecoratedItem(nullptr, planned.group->name, 0, 0);
    fill_->groups.push_back(group);
    // A group that gets channels shows them, as expanding it after its
    // channels would; marked now, while the control has not laid it out,
    // it costs nothing.
    if (group && !planned.channels.empty()) {
      TreeView_SetItemState(hwnd(), group, TVIS_EXPANDED | TVIS_EXPANDEDONCE,
                            TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    }
  }
  fill_->slice_channels = kFirstSliceChannels;
  fill_->slice_start = ::GetTickCount();
  EndFillSlice(FillSlice());
}

bool CChannelTreeCtrl::FillSlice() {
  Filling& fill = *fill_;
  fill.inserted = 0;
  for (; fill.group < fill.plan.size(); ++fill.group, fill.channel = 0) {
    const PlannedGroup& planned = fill.plan[fill.group];
    const HTREEITEM group = fill.groups[fill.group];
    if (!group) continue;
    while (fill.channel < planned.channels.size()) {
      if (fill.inserted == fill.slice_channels) return false;
      const PlannedChannel& channel = planned.channels[fill.channel++];
      // The item's data is the link the play dispatch follows: the label
      // alone may be shortened.
      const HTREEITEM item =
          InsertDecoratedItem(group, channel.label, IDB_CHANNEL_NORMAL, IDB_CHANNEL_SELECTED,
                              reinterpret_cast<LPARAM>(channel.channel));
      if (item) channel_items_.emplace(channel.channel, item);
      ++fill.inserted;
    }
  }
  return true;
}

void CChannelTreeCtrl::EndFillSlice(bool done) {
  SendMessage(WM_SETREDRAW, TRUE);
  if (done) {
    fill_.reset();
    Invalidate();
    ::PostMessageW(::GetParent(hwnd()), WM_CHANNEL_TREE_FILLED, 0, 0);
    return;
  }
  const DWORD elapsed = std::max<DWORD>(1, ::GetTickCount() - fill_->slice_start);
  fill_->slice_channels = std::clamp<size_t>(fill_->inserted * kSliceTargetMs / elapsed,
                                             kFewestSliceChannels, kMostSliceChannels);
  // A posted message comes before input and painting, a timer after them:
  // waiting input gets the timer; the tree's own painting is done here.
  if (HIWORD(::GetQueueStatus(QS_PAINT)) != 0) Update();
  if (HIWORD(::GetQueueStatus(QS_INPUT | QS_PAINT)) != 0) {
    SetTimer(kFillTimer, USER_TIMER_MINIMUM);
  } else {
    PostMessage(kFillSliceMessage);
  }
}

LRESULT CChannelTreeCtrl::OnFillSlice(WPARAM, LPARAM) {
  if (current_message() == WM_TIMER) KillTimer(kFillTimer);
  if (!fill_) return 0;
  fill_->slice_start = ::GetTickCount();
  SendMessage(WM_SETREDRAW, FALSE);
  EndFillSlice(FillSlice());
  return 0;
}

}  // namespace zeva
