/*
 * Places the main window's children for a cx × cy client area: the arrows and tree are anchored to
 * the right edge, and the player fills the rest.
 */
#include "client/main_layout.h"

namespace zeva {

MainLayout ComputeMainLayout(int cx, int cy, bool list_hidden) {
  MainLayout layout;
  const int arrow_y = cy / 2 - 40;  // C++ division rounds toward zero, as wanted
  layout.hide_arrow = {cx - 217, arrow_y, kArrowWidth, kArrowHeight};
  layout.show_arrow = {cx - 8, arrow_y, kArrowWidth, kArrowHeight};
  layout.tree = {cx - 210, 1, 207, cy - 3};
  layout.tree_strip = {cx - 210, 1, (cx - 3) - (cx - 210), (cy - 2) - 1};
  // With the list hidden the player is cx - 9 wide, 210 pixels more than cx - 219.
  layout.player = {2, 0, list_hidden ? cx - 9 : cx - 219, cy - 3};
  return layout;
}

}  // namespace zeva
