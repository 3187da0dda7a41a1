// Where the main window puts its children for a client area of cx × cy:
// the player at the left, the channel tree at the right with the splitter
// between them, and the two arrow tabs that hide and show the tree.
#pragma once

namespace zeva {

struct LayoutRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const LayoutRect&) const = default;
};

struct MainLayout {
  LayoutRect hide_arrow;  // button 1005
  LayoutRect show_arrow;  // button 1014
  LayoutRect tree;
  LayoutRect tree_strip;  // repainted after the tree has moved
  LayoutRect player;
};

// The tree keeps 207 pixels and the splitter; hiding it gives the player 210
// more pixels of the client area.
inline constexpr int kArrowWidth = 6;
inline constexpr int kArrowHeight = 9;
// Hiding the list makes the (normal) window this much narrower; while
// maximised the player grows by as much instead.
inline constexpr int kListWidth = 208;

MainLayout ComputeMainLayout(int cx, int cy, bool list_hidden);

}  // namespace zeva
