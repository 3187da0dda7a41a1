// CControlButton: which picture shows in which state, and that pictures are
// released when replaced.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/gdi.h"
#include "tests/win/framework_test_ids.h"
#include "tests/win/framework_test_support.h"
#include "widgets/control_button.h"

namespace zeva {
namespace {

using testing::kOffScreenX;
using testing::kOffScreenY;
using testing::MakeSolidBitmap;

// One colour per state picture, plus kUntouched, which no picture uses, so a pixel still in
// kUntouched shows the button drew nothing there.
constexpr COLORREF kHover = RGB(0, 200, 0);
constexpr COLORREF kNormal = RGB(0, 0, 200);
constexpr COLORREF kPressed = RGB(200, 0, 0);
constexpr COLORREF kDisabled = RGB(128, 128, 128);
constexpr COLORREF kUntouched = RGB(255, 0, 255);

class ControlButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A visible 200 × 100 popup gives the button a real parent, so mouse, hover, enable and focus
    // messages reach it as they would in a dialog.
    ASSERT_TRUE(parent_.Create(nullptr,
                               RECT{kOffScreenX, kOffScreenY, kOffScreenX + 200, kOffScreenY + 100},
                               u"parent", WS_POPUP | WS_VISIBLE));
    // A default push button the size of the full 21 × 21 pictures; Subclass turns it owner-drawn,
    // as AttachingMakesTheButtonOwnerDrawn checks.
    HWND hwnd =
        ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 10, 10, 21,
                          21, parent_.hwnd(), reinterpret_cast<HMENU>(1055), nullptr, nullptr);
    ASSERT_TRUE(button_.Subclass(hwnd));
  }

  // The button's face as the system paints it, into a surface prefilled with
  // a colour no picture has.
  struct Face {
    COLORREF inner;  // at (5, 5), inside the 10 × 10 pressed image used below
    COLORREF outer;  // at (15, 15), outside it
  };
  Face Paint() {
    // Queued messages are handled first, so what gets printed is the state the steps have just
    // set.
    testing::PumpMessages();
    MemoryDC dc(nullptr, 21, 21);
    dc.Fill(kUntouched);
    // The button prints its client area into the memory surface instead of the screen, so the two
    // pixels can be read back.
    button_.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    return {dc.Pixel(5, 5), dc.Pixel(15, 15)};
  }

  // Hover, normal and disabled pictures are 21 × 21; the pressed one is smaller (10 × 10 by
  // default), so Face's inner pixel shows the pressed picture and its outer pixel shows what is
  // drawn under it.
  void GiveMemoryBitmaps(int pressed_size = 10) {
    button_.SetBitmaps(MakeSolidBitmap(21, 21, kHover), MakeSolidBitmap(21, 21, kNormal),
                       MakeSolidBitmap(pressed_size, pressed_size, kPressed),
                       MakeSolidBitmap(21, 21, kDisabled));
  }

  Window parent_;
  CControlButton button_;
};

TEST_F(ControlButtonTest, AttachingMakesTheButtonOwnerDrawn) {
  EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button_.Style() & BS_TYPEMASK);
}

TEST_F(ControlButtonTest, FaceFollowsHoverAndPressedStates) {
  GiveMemoryBitmaps();
  // Each step is one message or call, and the cases chain them to reach a state; a move alone only
  // starts tracking, and the hover face needs the WM_MOUSEHOVER that follows.
  auto move = [](CControlButton& b) { b.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5)); };
  auto hover = [](CControlButton& b) { b.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5)); };
  auto leave = [](CControlButton& b) { b.SendMessage(WM_MOUSELEAVE); };
  auto press = [](CControlButton& b) { b.SendMessage(BM_SETSTATE, TRUE); };
  auto release = [](CControlButton& b) { b.SendMessage(BM_SETSTATE, FALSE); };
  auto disable = [](CControlButton& b) { b.Enable(false); };
  auto focus = [](CControlButton& b) { ::SetFocus(b.hwnd()); };
  using Step = std::function<void(CControlButton&)>;
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Face expected;
  };
  // The expectations show that while the button is held down, the 10 × 10 pressed picture covers
  // (5, 5) and (15, 15) keeps the picture of the state beneath, normal or hover; disabling and
  // focus leave the normal face.
  const Case cases[] = {
      {"untouched", {}, {kNormal, kNormal}},
      {"mouse moved on, not yet resting", {move}, {kNormal, kNormal}},
      {"resting", {move, hover}, {kHover, kHover}},
      {"hover then leave", {move, hover, leave}, {kNormal, kNormal}},
      {"held down", {press}, {kPressed, kNormal}},
      {"held down while hovering", {move, hover, press}, {kPressed, kHover}},
      {"released again", {move, hover, press, release}, {kHover, kHover}},
      {"disabled looks the same", {disable}, {kNormal, kNormal}},
      {"focus changes nothing", {focus}, {kNormal, kNormal}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same state (not hovering, not pressed, enabled), so no case
    // inherits what the one before left.
    button_.SendMessage(WM_MOUSELEAVE);
    button_.SendMessage(BM_SETSTATE, FALSE);
    button_.Enable(true);
    for (const Step& step : c.steps) step(button_);
    Face face = Paint();
    EXPECT_EQ(c.expected.inner, face.inner);
    EXPECT_EQ(c.expected.outer, face.outer);
  }
}

TEST_F(ControlButtonTest, HoverIsRequestedOncePerVisit) {
  GiveMemoryBitmaps();
  button_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  // The first move starts tracking; WM_MOUSELEAVE then clears both tracking and hovering, so the
  // next visit asks for hover again.
  EXPECT_TRUE(button_.tracking());
  button_.SendMessage(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(button_.hovering());
  button_.SendMessage(WM_MOUSELEAVE);
  EXPECT_FALSE(button_.hovering());
  EXPECT_FALSE(button_.tracking());
}

TEST_F(ControlButtonTest, ResourceBitmapsAreDrawnAndMissingOnesLeaveTheFaceUndrawn) {
  button_.SetBitmaps(IDB_TEST_HOVER, IDB_TEST_NORMAL, IDB_TEST_PRESSED, IDB_TEST_DISABLED);
  Face face = Paint();
  EXPECT_EQ(kNormal, face.inner);
  button_.SendMessage(BM_SETSTATE, TRUE);
  // Unlike the 10 × 10 memory picture, the pressed resource reaches (15, 15), so the outer pixel
  // shows it.
  EXPECT_EQ(kPressed, Paint().outer);
  button_.SendMessage(BM_SETSTATE, FALSE);

  // Ids with no bitmap behind them: both pixels stay kUntouched, so nothing is drawn, not even the
  // set loaded before.
  button_.SetBitmaps(4001, 4002, 4003, 4004);
  face = Paint();
  EXPECT_EQ(kUntouched, face.inner);
  EXPECT_EQ(kUntouched, face.outer);
}

TEST_F(ControlButtonTest, ReplacedAndDestroyedPicturesAreReleased) {
  Bitmap first[4] = {MakeSolidBitmap(21, 21, kHover), MakeSolidBitmap(21, 21, kNormal),
                     MakeSolidBitmap(21, 21, kPressed), MakeSolidBitmap(21, 21, kDisabled)};
  // The raw handles are read before the Bitmap objects are moved into the button, so they can
  // still be checked once the button owns them.
  HBITMAP first_handles[4];
  for (int i = 0; i < 4; ++i) first_handles[i] = first[i].Get();
  button_.SetBitmaps(std::move(first[0]), std::move(first[1]), std::move(first[2]),
                     std::move(first[3]));
  // GetObjectType gives OBJ_BITMAP for a live bitmap and 0 for a deleted one; all four are alive
  // while the button holds them.
  for (HBITMAP h : first_handles) ASSERT_EQ(static_cast<DWORD>(OBJ_BITMAP), ::GetObjectType(h));

  button_.SetBitmaps(IDB_TEST_HOVER, IDB_TEST_NORMAL, IDB_TEST_PRESSED, IDB_TEST_DISABLED);
  for (HBITMAP h : first_handles) EXPECT_EQ(0u, ::GetObjectType(h)) << "first set released";

  HBITMAP last[4];
  {
    // A second button in an inner scope: when it is destroyed at the closing brace, its four 2 × 2
    // bitmaps must go with it.
    CControlButton other;
    HWND hwnd = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD, 40, 10, 21, 21, parent_.hwnd(),
                                  reinterpret_cast<HMENU>(1056), nullptr, nullptr);
    ASSERT_TRUE(other.Subclass(hwnd));
    Bitmap set[4] = {MakeSolidBitmap(2, 2, kHover), MakeSolidBitmap(2, 2, kNormal),
                     MakeSolidBitmap(2, 2, kPressed), MakeSolidBitmap(2, 2, kDisabled)};
    for (int i = 0; i < 4; ++i) last[i] = set[i].Get();
    other.SetBitmaps(std::move(set[0]), std::move(set[1]), std::move(set[2]), std::move(set[3]));
  }
  for (HBITMAP h : last) EXPECT_EQ(0u, ::GetObjectType(h)) << "released with the button";
}

// Bitmaps loaded by id cannot be watched one by one, and Wine keeps no GDI
// object count. So the process's GDI handle table is filled up to a small
// reserve, and the free handles are counted before and after: a leak of even
// one bitmap per call would eat the reserve.
int CountFreeGdiHandles(int limit) {
  std::vector<Bitmap> probe;
  // Creates 1 × 1 bitmaps until `limit` is reached or creation fails, so the count is the number
  // of free handles, capped at `limit`; the probes are released again on return.
  while (static_cast<int>(probe.size()) < limit) {
    Bitmap b(::CreateBitmap(1, 1, 1, 1, nullptr));
    if (!b) break;
    probe.push_back(std::move(b));
  }
  return static_cast<int>(probe.size());
}

TEST_F(ControlButtonTest, LoadingByIdAgainAndAgainLeaksNoBitmaps) {
  constexpr int kReserve = 200;
  std::vector<Bitmap> filler;
  // Fills the handle table with 1 × 1 bitmaps; 200000 only bounds the loop, and the real stop is
  // the first failed creation.
  while (filler.size() < 200000) {
    Bitmap b(::CreateBitmap(1, 1, 1, 1, nullptr));
    if (!b) break;
    filler.push_back(std::move(b));
  }
  ASSERT_GT(filler.size(), static_cast<size_t>(kReserve));
  // Dropping the last kReserve fillers leaves about 200 free handles, so each count returns at
  // most 200.
  filler.resize(filler.size() - kReserve);

  // One load comes before the first count, so both counts include exactly one set held by the
  // button.
  button_.SetBitmaps(IDB_TEST_HOVER, IDB_TEST_NORMAL, IDB_TEST_PRESSED, IDB_TEST_DISABLED);
  const int free_before = CountFreeGdiHandles(kReserve);
  // 100 reloads: leaking even one bitmap per call would use up 100 of the roughly 200 free
  // handles, and free_after would fall below free_before.
  for (int round = 0; round < 100; ++round) {
    button_.SetBitmaps(IDB_TEST_HOVER, IDB_TEST_NORMAL, IDB_TEST_PRESSED, IDB_TEST_DISABLED);
  }
  const int free_after = CountFreeGdiHandles(kReserve);
  // The fillers are freed before the checks, so a failed expectation does not leave the table full
  // for the paint below or for later tests.
  filler.clear();
  // There must be more than 100 free handles for a 100-bitmap leak to show up as a difference.
  EXPECT_GT(free_before, 100);
  EXPECT_EQ(free_before, free_after);
  EXPECT_EQ(kNormal, Paint().inner) << "the last set is the one shown";
}

}  // namespace
}  // namespace zeva
