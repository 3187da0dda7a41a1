// Zapping through the channel tree: the channel before or after one, in the
// order the tree shows them. Under Wine every tree-view message that names an
// item searches the whole item table, so the walk takes a few steps from item
// to neighbour and never visits every item.
#include "client/channel_tree_ctrl.h"

namespace zeva {
namespace {

// The first channel of `group` or of a group after it.
HTREEITEM FirstChannelFrom(HWND tree, HTREEITEM group) {
  for (; group; group = TreeView_GetNextSibling(tree, group)) {
    if (HTREEITEM child = TreeView_GetChild(tree, group)) return child;
  }
  return nullptr;
}

// The last channel of a group: the item just above the row that follows the
// group, once the group is open; a group's own last row cannot be asked for.
HTREEITEM LastChannelOf(HWND tree, HTREEITEM group) {
  if (!TreeView_GetChild(tree, group)) return nullptr;
  if (!(TreeView_GetItemState(tree, group, TVIS_EXPANDED) & TVIS_EXPANDED)) {
    TreeView_Expand(tree, group, TVE_EXPAND);
  }
  const HTREEITEM next = TreeView_GetNextSibling(tree, group);
  const HTREEITEM last = next ? TreeView_GetPrevVisible(tree, next) : TreeView_GetLastVisible(tree);
  if (last && TreeView_GetParent(tree, last) == group) return last;
  // Not as the tree laid it out (a fill still under way): the long way.
  HTREEITEM item = TreeView_GetChild(tree, group);
  while (HTREEITEM after = TreeView_GetNextSibling(tree, item)) item = after;
  return item;
}

// The last channel of a group before `group`.
HTREEITEM LastChannelBefore(HWND tree, HTREEITEM group) {
  for (HTREEITEM g = TreeView_GetPrevSibling(tree, group); g;
       g = TreeView_GetPrevSibling(tree, g)) {
    if (HTREEITEM last = LastChannelOf(tree, g)) return last;
  }
  return nullptr;
}

}  // namespace

HTREEITEM CChannelTreeCtrl::NeighbourChannel(HTREEITEM from, bool forward) const {
  HWND tree = hwnd();
  if (!from) return forward ? FirstChannelFrom(tree, TreeView_GetRoot(tree)) : nullptr;
  const HTREEITEM group = TreeView_GetParent(tree, from);
  if (!group) {
    return forward ? FirstChannelFrom(tree, from) : LastChannelBefore(tree, from);
  }
  if (HTREEITEM sibling =
          forward ? TreeView_GetNextSibling(tree, from) : TreeView_GetPrevSibling(tree, from)) {
    return sibling;
  }
  return forward ? FirstChannelFrom(tree, TreeView_GetNextSibling(tree, group))
                 : LastChannelBefore(tree, group);
}

bool CChannelTreeCtrl::ZapChannel(bool forward) {
  HTREEITEM from = Selection();
  if (!from) from = chosen_item_;
  const HTREEITEM item = NeighbourChannel(from, forward);
  if (!item) return false;
  PlayChannelItem(item);
  return true;
}

}  // namespace zeva
