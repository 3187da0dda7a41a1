// The main window's layout rule for its client area.
#include <gtest/gtest.h>

#include "client/main_layout.h"

namespace zeva {
namespace {

TEST(MainLayout, DefaultWindowWithListShown) {
  // 800 × 530 window, client 794 × 500 inside the skinned frame.
  const MainLayout layout = ComputeMainLayout(794, 500, false);
  EXPECT_EQ(layout.hide_arrow, (LayoutRect{577, 210, 6, 9}));
  EXPECT_EQ(layout.show_arrow, (LayoutRect{786, 210, 6, 9}));
  EXPECT_EQ(layout.tree, (LayoutRect{584, 1, 207, 497}));
  EXPECT_EQ(layout.tree_strip, (LayoutRect{584, 1, 207, 497}));
  EXPECT_EQ(layout.player, (LayoutRect{2, 0, 575, 497}));
}

TEST(MainLayout, PlayerWidthFollowsTheList) {
  // Hiding the list narrows the window by 208: 794 - 208 = 586, player 577;
  // showing it again gives 575 back.
  EXPECT_EQ(ComputeMainLayout(794, 500, false).player.width, 575);
  EXPECT_EQ(ComputeMainLayout(794 - kListWidth, 500, true).player.width, 577);
  EXPECT_EQ(ComputeMainLayout(794, 500, false).player.width, 575);
}

TEST(MainLayout, ArrowHeightRoundsTowardZero) {
  EXPECT_EQ(ComputeMainLayout(794, 501, false).hide_arrow.y, 210);
  EXPECT_EQ(ComputeMainLayout(794, 3, false).hide_arrow.y, -39);
  EXPECT_EQ(ComputeMainLayout(794, 0, false).tree.height, -3);
}

}  // namespace
}  // namespace zeva
