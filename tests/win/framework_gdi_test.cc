// GDI owners, bitmap loading and tooltips.
#include <gtest/gtest.h>
#include <windows.h>

#include "framework/bitmap.h"
#include "framework/gdi.h"
#include "framework/tooltip.h"
#include "framework/window.h"
#include "tests/win/framework_test_ids.h"
#include "tests/win/framework_test_support.h"

namespace zeva {
namespace {

using testing::kOffScreenX;
using testing::kOffScreenY;

TEST(GdiTest, OwnersDeleteTheirObjects) {
  HPEN raw;
  {
    // The pen lives only in this block, so its deletion can be checked afterwards.
    Pen pen = MakePen(PS_SOLID, 1, RGB(1, 2, 3));
    raw = pen.Get();
    ASSERT_EQ(static_cast<DWORD>(OBJ_PEN), ::GetObjectType(raw));
    Pen moved = std::move(pen);
    // Moving empties the source; only the moved-to owner holds the handle now.
    EXPECT_FALSE(pen.IsValid());
    EXPECT_EQ(raw, moved.Get());
  }
  // GetObjectType gives 0 for a handle that is no longer alive, so the owner deleted the pen when
  // the block ended.
  EXPECT_EQ(0u, ::GetObjectType(raw));

  Brush brush = MakeSolidBrush(RGB(4, 5, 6));
  // Release hands the brush out and the owner no longer deletes it, hence the DeleteObject below.
  HBRUSH released = brush.Release();
  EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), ::GetObjectType(released)) << "Release keeps it alive";
  ::DeleteObject(released);
}

TEST(GdiTest, SelectScopePutsTheOldObjectBack) {
  MemoryDC dc(nullptr, 8, 8);
  ASSERT_TRUE(dc.IsValid());
  HGDIOBJ before = ::GetCurrentObject(dc, OBJ_PEN);
  Pen pen = MakePen(PS_SOLID, 1, RGB(255, 0, 0));
  {
    // The scope selects the pen into the DC and puts the previous pen back when it ends.
    SelectScope select(dc, pen.Get());
    EXPECT_EQ(pen.Get(), ::GetCurrentObject(dc, OBJ_PEN));
  }
  EXPECT_EQ(before, ::GetCurrentObject(dc, OBJ_PEN));
}

TEST(GdiTest, MemoryDCReadsBackWhatWasDrawn) {
  MemoryDC dc(nullptr, 10, 6);
  ASSERT_TRUE(dc.IsValid());
  dc.Fill(RGB(10, 20, 30));
  // Right and bottom are exclusive. The rectangle covers x 2 to 3 and y 1 to 2, so (3, 2) is
  // inside and (4, 3) is outside.
  FillSolidRect(dc, RECT{2, 1, 4, 3}, RGB(200, 100, 50));
  EXPECT_EQ(RGB(10, 20, 30), dc.Pixel(0, 0));
  EXPECT_EQ(RGB(200, 100, 50), dc.Pixel(2, 1));
  EXPECT_EQ(RGB(200, 100, 50), dc.Pixel(3, 2));
  EXPECT_EQ(RGB(10, 20, 30), dc.Pixel(4, 3));
  // x 10 is one past the 10-pixel width; a read outside the bitmap gives CLR_INVALID.
  EXPECT_EQ(CLR_INVALID, dc.Pixel(10, 0));

  MemoryDC copy(nullptr, 10, 6);
  ASSERT_TRUE(dc.BlitTo(copy));
  EXPECT_EQ(RGB(200, 100, 50), copy.Pixel(3, 2));
}

TEST(BitmapTest, LoadsFromResourcesAndFilesAtNaturalSize) {
  Bitmap from_resource = LoadBitmapResource(IDB_TEST_RED);
  ASSERT_TRUE(from_resource);
  // The test expects the red bitmap resource to be 4 by 3 pixels.
  SIZE size = BitmapSize(from_resource.Get());
  EXPECT_EQ(4, size.cx);
  EXPECT_EQ(3, size.cy);
  EXPECT_FALSE(LoadBitmapResource(4321)) << "a missing resource gives no bitmap";

  testing::ScopedWorkDirectory dir;
  ASSERT_TRUE(testing::WriteSolidBmp(dir.path() + L"\\green.bmp", 5, 7, RGB(0, 255, 0)));
  // The file lies in the ScopedWorkDirectory's folder, which stays current while dir lives.
  Bitmap from_file = LoadBitmapFile(u"green.bmp");  // relative to the current directory
  ASSERT_TRUE(from_file);
  size = BitmapSize(from_file.Get());
  EXPECT_EQ(5, size.cx);
  EXPECT_EQ(7, size.cy);
  EXPECT_FALSE(LoadBitmapFile(u"missing.bmp"));

  MemoryDC dc(nullptr, 10, 10);
  dc.Fill(RGB(0, 0, 0));
  // Drawn at (1, 2), the 5 by 7 bitmap covers x 1 to 5 and y 2 to 8. So (5, 8) is its last pixel,
  // and (6, 8) and (5, 9) lie just outside.
  ASSERT_TRUE(CopyBitmap(dc, 1, 2, from_file.Get()));
  EXPECT_EQ(RGB(0, 255, 0), dc.Pixel(1, 2));
  EXPECT_EQ(RGB(0, 255, 0), dc.Pixel(5, 8));
  EXPECT_EQ(RGB(0, 0, 0), dc.Pixel(6, 8)) << "copied at its own size, not stretched";
  EXPECT_EQ(RGB(0, 0, 0), dc.Pixel(5, 9));
}

TEST(ToolTipTest, WindowAndRectangleTools) {
  Window owner;
  ASSERT_TRUE(owner.Create(nullptr,
                           RECT{kOffScreenX, kOffScreenY, kOffScreenX + 300, kOffScreenY + 200},
                           u"owner", WS_POPUP));
  HWND button = ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20,
                                  owner.hwnd(), reinterpret_cast<HMENU>(1018), nullptr, nullptr);
  ToolTip tips;
  ASSERT_TRUE(tips.Create(owner.hwnd()));
  tips.Activate(true);
  // This tool is keyed by the button's window. The rectangle tools below are keyed by an id and a
  // rectangle instead, and the negative top is kept as given.
  EXPECT_TRUE(tips.AddTool(button, u"종료 "));
  EXPECT_EQ(1, tips.ToolCount());

  CRectToolTip caption_tips;
  ASSERT_TRUE(caption_tips.Create(owner.hwnd()));
  HWND first = caption_tips.hwnd();
  ASSERT_TRUE(caption_tips.AddTool(1103, RECT{688, -26, 709, -5}, u"공식 웹사이트 방문하기 "));
  RECT rect{};
  Text text;
  ASSERT_TRUE(caption_tips.GetTool(1103, &rect, &text));
  EXPECT_EQ(688, rect.left);
  EXPECT_EQ(-26, rect.top);
  EXPECT_EQ(709, rect.right);
  EXPECT_EQ(u"공식 웹사이트 방문하기 ", text);
  // An id with no tool gives false; null output pointers are accepted in that case.
  EXPECT_FALSE(caption_tips.GetTool(1104, nullptr, nullptr));

  // Created again (as on every resize): the old control goes with its tools.
  ASSERT_TRUE(caption_tips.Create(owner.hwnd()));
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_EQ(0, caption_tips.ToolCount());
}

}  // namespace
}  // namespace zeva
