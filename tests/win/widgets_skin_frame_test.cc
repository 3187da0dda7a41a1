// CSkinFrame on real windows: layout and painting from skin files, hit test,
// press and release, cursor modes and the timers of dragging and resizing.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/gdi.h"
#include "tests/win/framework_test_support.h"
#include "widgets/skin_frame.h"

namespace zeva {
namespace {

using testing::kOffScreenX;
using testing::kOffScreenY;

// Every framed window has this size, and all the expected positions below are worked from it.
constexpr int kWidth = 800;
constexpr int kHeight = 530;

// Every skin element in a colour of its own, at the skin's sizes.
struct Element {
  const wchar_t* name;
  int width;
  int height;
};
// The table's order fixes each element's colour through ColourOf, and its sizes drive the layout:
// 21 × 21 buttons, a 2-pixel separator, 28-pixel caption parts, and 4-pixel side (dd) and bottom
// (BB) borders.
const Element kElements[] = {
    {L"UL_N", 16, 28},
    {L"C2_N", 180, 28},
    {L"CA_N", 190, 28},
    {L"C1_N", 5, 28},
    {L"dd", 4, 16},
    {L"BB", 4, 4},
    {L"BTN_SEP", 2, 21},
    {L"BTN_MIN1", 21, 21},
    {L"BTN_MIN2", 21, 21},
    {L"BTN_MIN3", 21, 21},
    {L"BTN_MAX1", 21, 21},
    {L"BTN_MAX2", 21, 21},
    {L"BTN_MAX3", 21, 21},
    {L"BTN_NOM1", 21, 21},
    {L"BTN_NOM2", 21, 21},
    {L"BTN_NOM3", 21, 21},
    {L"BTN_CLS1", 21, 21},
    {L"BTN_CLS2", 21, 21},
    {L"BTN_CLS3", 21, 21},
    {L"BTN_TOP1", 21, 21},
    {L"BTN_TOP2", 21, 21},
    {L"BTN_TOP3", 21, 21},
    {L"BTN_NOMAL1", 21, 21},
    {L"BTN_NOMAL2", 21, 21},
    {L"BTN_NOMAL3", 21, 21},
    {L"BTN_HOME1", 21, 21},
    {L"BTN_HOME2", 21, 21},
    {L"BTN_HOME3", 21, 21},
    {L"BTN_FEEDBACK1", 21, 21},
    {L"BTN_FEEDBACK2", 21, 21},
    {L"BTN_FEEDBACK3", 21, 21},
    {L"BTN_AUTO1", 21, 21},
    {L"BTN_AUTO2", 21, 21},
    {L"BTN_AUTO3", 21, 21},
};

COLORREF ColourOf(const std::wstring& name) {
  for (size_t i = 0; i < std::size(kElements); ++i) {
    if (name == kElements[i].name) {
      // The colour is derived from the index: i = 0 gives RGB(11, 7, 40) and i = 1 gives RGB(48,
      // 98, 93). 37, 91 and 53 are odd, so each channel is distinct for indexes below 256 and all
      // 34 elements get colours of their own. Unknown names give CLR_INVALID.
      return RGB((i * 37 + 11) % 256, (i * 91 + 7) % 256, (i * 53 + 40) % 256);
    }
  }
  return CLR_INVALID;
}

class FramedWindow : public Window, public SkinFrameOwner {
 public:
  // The window is its frame's owner: the frame calls back through the SkinFrameOwner overrides
  // below, which only record each call in `calls` so tests can see which button acted.
  explicit FramedWindow(SkinFrameKind kind) : frame(kind, this) { frame.Attach(*this); }

  bool Create() {
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    // Only the client main window gets WS_MAXIMIZEBOX, to match its caption, which alone has a
    // maximise button.
    if (frame.kind() == SkinFrameKind::kClientMain) style |= WS_MAXIMIZEBOX;
    return Window::Create(
        nullptr, RECT{kOffScreenX, kOffScreenY, kOffScreenX + kWidth, kOffScreenY + kHeight}, u"",
        style);
  }

  // The frame reads `topmost` to pick the TOP or NOMAL image and to choose between setting and
  // clearing topmost on a press.
  bool IsTopmost() const override { return topmost; }
  void SetTopmost() override { calls.push_back("set topmost"); }
  void ClearTopmost() override { calls.push_back("clear topmost"); }
  void OpenHomePage() override { calls.push_back("home"); }
  void OpenFeedbackPage() override { calls.push_back("feedback"); }
  void StartUpdater() override { calls.push_back("updater"); }

  CSkinFrame frame;
  bool topmost = false;
  int closes = 0;
  int lbutton_ups = 0;
  std::vector<std::string> calls;

  ZEVA_MESSAGE_TABLE(FramedWindow, Window);

 private:
  // Fills the client area green, so a PrintWindow picture shows where the client was drawn
  // relative to the frame.
  LRESULT OnPrintClient(WPARAM wparam, LPARAM) {
    RECT client = ClientRect();
    FillSolidRect(reinterpret_cast<HDC>(wparam), client, RGB(0, 255, 0));
    return 0;
  }
  LRESULT OnClose(WPARAM, LPARAM) {
    ++closes;  // recorded, not acted on: the window stays for the next case
    return 0;
  }
  // Counts only the WM_LBUTTONUP messages that the frame lets through to the window's own table.
  LRESULT OnLButtonUp(WPARAM, LPARAM) {
    ++lbutton_ups;
    return 0;
  }
};

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(FramedWindow)
  {WM_CLOSE, &FramedWindow::OnClose},
  {WM_PRINTCLIENT, &FramedWindow::OnPrintClient},
  {WM_LBUTTONUP, &FramedWindow::OnLButtonUp},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

class SkinFrameTest : public ::testing::Test {
 protected:
  // Every element is written as a solid bitmap into a skin folder under the work directory; tests
  // that drop or resize an element do so before MakeWindow, which builds the frame from these
  // files.
  void SetUp() override {
    ::CreateDirectoryW((dir_.path() + L"\\skin").c_str(), nullptr);
    for (const Element& e : kElements) WriteElement(e.name, e.width, e.height);
  }

  void WriteElement(const std::wstring& name, int width, int height) {
    ASSERT_TRUE(testing::WriteSolidBmp(dir_.path() + L"\\skin\\" + name + L".bmp", width, height,
                                       ColourOf(name)));
  }
  void RemoveElement(const std::wstring& name) {
    ::DeleteFileW((dir_.path() + L"\\skin\\" + name + L".bmp").c_str());
  }

  std::unique_ptr<FramedWindow> MakeWindow(SkinFrameKind kind) {
    auto window = std::make_unique<FramedWindow>(kind);
    EXPECT_TRUE(window->Create());
    // The frame reads the cursor through this source, so tests move cursor_ instead of the real
    // cursor before each timer tick.
    window->frame.SetCursorSource([this] { return cursor_; });
    return window;
  }

  // Paints the frame as WM_NCPAINT would, into a surface the test can read.
  static std::unique_ptr<MemoryDC> PaintFrame(FramedWindow& window) {
    auto dc = std::make_unique<MemoryDC>(nullptr, kWidth, kHeight);
    // A colour that no element has, so pixels the frame leaves unpainted, such as the client area,
    // can be told from frame pixels.
    dc->Fill(RGB(1, 2, 3));
    window.frame.PaintFrame(*dc);
    return dc;
  }

  // Turns window coordinates into screen ones by adding the window's origin; the WM_NC* messages
  // carry screen coordinates.
  static POINT ToScreen(int x, int y) { return POINT{kOffScreenX + x, kOffScreenY + y}; }
  static LPARAM ScreenParam(int x, int y) {
    POINT p = ToScreen(x, y);
    return MAKELPARAM(p.x, p.y);
  }
  static POINT Centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  testing::ScopedWorkDirectory dir_;
  POINT cursor_{};
};

struct Place {
  CaptionItem item;
  int left;
  int right;
  const wchar_t* image;
};

TEST_F(SkinFrameTest, ClientCaptionItemsSitWhereTheWidthPutsThem) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  auto dc = PaintFrame(*window);
  // The client layout runs from the right: C1_N takes x 795 to 799, then close, maximise and
  // minimise at 21 pixels each (close is 795 − 21 = 774 to 795), the 2-pixel separator, then top,
  // home, feedback and auto. Every item spans y 2 to 23.
  const Place places[] = {
      {CaptionItem::kAuto, 646, 667, L"BTN_AUTO1"},
      {CaptionItem::kFeedback, 667, 688, L"BTN_FEEDBACK1"},
      {CaptionItem::kHome, 688, 709, L"BTN_HOME1"},
      {CaptionItem::kTop, 709, 730, L"BTN_TOP1"},
      {CaptionItem::kSeparator, 730, 732, L"BTN_SEP"},
      {CaptionItem::kMin, 732, 753, L"BTN_MIN1"},
      {CaptionItem::kMax, 753, 774, L"BTN_MAX1"},
      {CaptionItem::kClose, 774, 795, L"BTN_CLS1"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(::testing::Message() << "item at " << p.left);
    RECT r = window->frame.ItemWindowRect(p.item);
    EXPECT_EQ(p.left, r.left);
    EXPECT_EQ(2, r.top);
    EXPECT_EQ(p.right, r.right);
    EXPECT_EQ(23, r.bottom);
    RECT s = window->frame.ItemScreenRect(p.item);
    EXPECT_EQ(kOffScreenX + p.left, s.left);
    EXPECT_EQ(kOffScreenY + 2, s.top);
    // The item's top-left and bottom-right pixels must both show its own image.
    EXPECT_EQ(ColourOf(p.image), dc->Pixel(p.left, 2));
    EXPECT_EQ(ColourOf(p.image), dc->Pixel(p.right - 1, 22));
  }
  struct Spot {
    int x, y;
    const wchar_t* image;
  };
  // C2_N covers the first 180 pixels of the caption. UL_N fills from 180 up to C1_N at 795,
  // including rows 0 and 1 above the buttons. The 4-pixel dd border runs down both sides below y
  // 28, and BB covers the last 4 rows from y 526.
  const Spot spots[] = {
      {0, 0, L"C2_N"},   {179, 27, L"C2_N"}, {180, 0, L"UL_N"}, {645, 27, L"UL_N"},
      {646, 0, L"UL_N"}, {794, 1, L"UL_N"},  {795, 0, L"C1_N"}, {799, 27, L"C1_N"},
      {0, 28, L"dd"},    {3, 500, L"dd"},    {796, 28, L"dd"},  {799, 400, L"dd"},
      {4, 526, L"BB"},   {400, 529, L"BB"},  {799, 529, L"BB"},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(ColourOf(s.image), dc->Pixel(s.x, s.y)) << s.x << "," << s.y;
  }
  EXPECT_EQ(RGB(1, 2, 3), dc->Pixel(400, 300)) << "the client area is not the frame's";
}

TEST_F(SkinFrameTest, UpdaterCaptionHasMinimiseAndCloseOnly) {
  auto window = MakeWindow(SkinFrameKind::kUpdater);
  auto dc = PaintFrame(*window);
  RECT min = window->frame.ItemWindowRect(CaptionItem::kMin);
  RECT close = window->frame.ItemWindowRect(CaptionItem::kClose);
  // Without the client buttons, the updater's two sit further right: minimise from 750 to 771 and
  // close from 771 to 792.
  EXPECT_EQ(750, min.left);
  EXPECT_EQ(771, close.left);
  EXPECT_EQ(2, close.top);
  RECT home = window->frame.ItemWindowRect(CaptionItem::kHome);
  // An item that the updater lacks gets an empty rect, and CA_N (190 wide) takes the place of C2_N
  // on the left.
  EXPECT_TRUE(::IsRectEmpty(&home));
  EXPECT_EQ(ColourOf(L"CA_N"), dc->Pixel(189, 10));
  EXPECT_EQ(ColourOf(L"UL_N"), dc->Pixel(650, 10)) << "no client buttons";
  EXPECT_EQ(ColourOf(L"BTN_CLS1"), dc->Pixel(780, 10));
}

TEST_F(SkinFrameTest, TopmostAndMissingImagesChangeWhatIsDrawn) {
  RemoveElement(L"BTN_AUTO1");
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  window->topmost = true;
  auto dc = PaintFrame(*window);
  // With BTN_AUTO1 gone, auto's rect is empty at 646 and feedback still starts at 667.
  RECT automatic = window->frame.ItemWindowRect(CaptionItem::kAuto);
  EXPECT_EQ(646, automatic.left);
  EXPECT_EQ(2, automatic.top);
  EXPECT_TRUE(::IsRectEmpty(&automatic)) << "a missing image takes no room";
  EXPECT_EQ(ColourOf(L"UL_N"), dc->Pixel(650, 10)) << "and leaves the band visible";
  EXPECT_EQ(667, window->frame.ItemWindowRect(CaptionItem::kFeedback).left);
  // With topmost set, the top slot (709 to 730) shows BTN_NOMAL1 instead of BTN_TOP1.
  EXPECT_EQ(ColourOf(L"BTN_NOMAL1"), dc->Pixel(715, 10)) << "topmost shows NOMAL";
}

TEST_F(SkinFrameTest, CaptionValueComesFromTheBandAndSetsTheClientTop) {
  // The same style without a frame: the system's own caption.
  Window plain;
  ASSERT_TRUE(plain.Create(
      nullptr, RECT{kOffScreenX, kOffScreenY, kOffScreenX + kWidth, kOffScreenY + kHeight}, u"",
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX));
  // The distance from the window's top to its client area under the system's own caption.
  const int plain_top = plain.ClientToScreen(POINT{0, 0}).y - plain.WindowRect().top;

  struct Case {
    int band_height;  // 0: no "UL_N" at all
    int caption_value;
  };
  // The caption value is the band's height minus 4: a 28-pixel UL_N gives 24, a 34-pixel one gives
  // 30, and with no UL_N it is the fallback height minus 4.
  const Case cases[] = {{28, 24}, {34, 30}, {0, CSkinFrame::kFallbackCaptionHeight - 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "band " << c.band_height);
    RemoveElement(L"UL_N");
    // The band is replaced by one of this height before the window, and with it the frame, is
    // made.
    if (c.band_height) WriteElement(L"UL_N", 16, c.band_height);
    auto window = MakeWindow(SkinFrameKind::kUpdater);
    EXPECT_EQ(c.caption_value, window->frame.caption_value());
    const int top = window->ClientToScreen(POINT{0, 0}).y - window->WindowRect().top;
    // The frame puts its caption value where the system caption height was, so the client top
    // moves by caption_value − SM_CYCAPTION from the plain window's.
    EXPECT_EQ(plain_top - ::GetSystemMetrics(SM_CYCAPTION) + c.caption_value, top);
    EXPECT_GT(top, 20) << "room for the 21-pixel caption buttons";
  }
}

TEST_F(SkinFrameTest, HitTestReportsCaptionAndTheSystemBoxesOfTheSkinButtons) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  PaintFrame(*window);
  auto centre_of = [&](CaptionItem item) { return Centre(window->frame.ItemWindowRect(item)); };
  struct Case {
    const char* name;
    POINT at;  // window coordinates
    LRESULT code;
  };
  const int cv = window->frame.caption_value();
  // The corner from (2, 2) to (cv + 3, cv + 3) counts as caption. The three system buttons report
  // their own hit codes, so the system treats the skin buttons as its boxes.
  const Case cases[] = {
      {"icon corner", {2, 2}, HTCAPTION},
      {"icon corner, far end", {cv + 3, cv + 3}, HTCAPTION},
      {"minimise", centre_of(CaptionItem::kMin), HTMINBUTTON},
      {"maximise", centre_of(CaptionItem::kMax), HTMAXBUTTON},
      {"close", centre_of(CaptionItem::kClose), HTCLOSE},
      {"client area", {400, 300}, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.code, window->SendMessage(WM_NCHITTEST, 0, ScreenParam(c.at.x, c.at.y)));
  }
  // Home gets neither the close nor the minimise code; which code it does get is left open.
  LRESULT home =
      window->SendMessage(WM_NCHITTEST, 0, ScreenParam(centre_of(CaptionItem::kHome).x, 12));
  EXPECT_NE(HTCLOSE, home);
  EXPECT_NE(HTMINBUTTON, home);
}

TEST_F(SkinFrameTest, ReleaseOnCloseClosesAndElsewhereDoesNot) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  PaintFrame(*window);
  const POINT close = Centre(window->frame.ItemWindowRect(CaptionItem::kClose));
  const POINT home = Centre(window->frame.ItemWindowRect(CaptionItem::kHome));
  const POINT top = window->ClientToScreen(POINT{0, 0});
  // The client origin's offset within the window: a captured WM_LBUTTONUP carries client
  // coordinates, so window points are shifted by this offset.
  const int client_dy = top.y - kOffScreenY;  // window y of client y 0
  const int client_dx = top.x - kOffScreenX;
  struct Case {
    const char* name;
    UINT message;
    POINT at;  // window coordinates
    int closes;
  };
  // Only a release on the close button closes the window, its top row at y 2 included; y −1 above
  // the window and y 100 below the button do not.
  const Case cases[] = {
      {"non-client release on close", WM_NCLBUTTONUP, close, 1},
      {"captured release on close", WM_LBUTTONUP, close, 1},
      {"release above the window", WM_LBUTTONUP, {close.x, -1}, 0},
      {"release on the top row of close", WM_NCLBUTTONUP, {close.x, 2}, 1},
      {"release on home", WM_NCLBUTTONUP, home, 0},
      {"release on the bare caption", WM_NCLBUTTONUP, {400, 10}, 0},
      {"release below the close button", WM_LBUTTONUP, {close.x, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->closes = 0;
    // Each case starts with a press on the caption, which starts the drag timer and captures the
    // mouse; the release must end both, whichever message carries it.
    window->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, ScreenParam(c.at.x, c.at.y));
    LPARAM at = c.message == WM_NCLBUTTONUP ? ScreenParam(c.at.x, c.at.y)
                                            : MAKELPARAM(c.at.x - client_dx, c.at.y - client_dy);
    window->SendMessage(c.message, c.message == WM_NCLBUTTONUP ? HTCAPTION : 0, at);
    EXPECT_EQ(c.closes, window->closes);
    EXPECT_FALSE(window->KillTimer(CSkinFrame::kDragTimer)) << "the release stopped the drag";
    EXPECT_NE(window->hwnd(), ::GetCapture());
  }
}

TEST_F(SkinFrameTest, ReleaseOnMinimiseMinimises) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  PaintFrame(*window);
  const POINT min = Centre(window->frame.ItemWindowRect(CaptionItem::kMin));
  window->SendMessage(WM_NCLBUTTONUP, HTMINBUTTON, ScreenParam(min.x, min.y));
  EXPECT_TRUE(::IsIconic(window->hwnd()));
  EXPECT_EQ(0, window->closes);
}

TEST_F(SkinFrameTest, PressActsOnTopHomeFeedbackAndUpdaterButNotOnClose) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  PaintFrame(*window);
  struct Case {
    CaptionItem item;
    bool topmost;
    const char* call;  // nullptr: nothing happens on the press
  };
  const Case cases[] = {
      {CaptionItem::kTop, false, "set topmost"}, {CaptionItem::kTop, true, "clear topmost"},
      {CaptionItem::kHome, false, "home"},       {CaptionItem::kFeedback, false, "feedback"},
      {CaptionItem::kAuto, false, "updater"},    {CaptionItem::kClose, false, nullptr},
      {CaptionItem::kMin, false, nullptr},
  };
  for (const Case& c : cases) {
    window->calls.clear();
    window->topmost = c.topmost;
    RECT r = window->frame.ItemWindowRect(c.item);
    POINT at = Centre(r);
    window->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, ScreenParam(at.x, at.y));
    if (c.call) {
      EXPECT_EQ(std::vector<std::string>{c.call}, window->calls);
    } else {
      EXPECT_TRUE(window->calls.empty());
      EXPECT_EQ(0, window->closes) << "close and minimise act on the release";
      EXPECT_FALSE(::IsIconic(window->hwnd()));
    }
    // Each press draws the item's pressed image and last_drawn_rect records where it went, so its
    // left must be the item's left.
    EXPECT_EQ(r.left, window->frame.last_drawn_rect().left) << "its pressed image was drawn";
    // The press starts no drag timer; the capture it took is dropped after the check so the next
    // case starts free.
    EXPECT_FALSE(window->KillTimer(CSkinFrame::kDragTimer)) << "a button press is no drag";
    ::ReleaseCapture();
  }
}

TEST_F(SkinFrameTest, CursorModeFollowsTheEdgesAndPicksTheCursor) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  PaintFrame(*window);
  struct Case {
    POINT at;  // window coordinates
    int mode;
    LPCWSTR cursor;
  };
  // The right border is the 4-pixel dd strip from x 796 and the bottom border the BB rows from y
  // 526. (796, 525) lies in the corner zone only, while (792, 528) lies in both the corner and the
  // bottom zone and gets the bottom mode.
  const Case cases[] = {
      {{400, 10}, CSkinFrame::kModeCaption, IDC_ARROW},
      {{400, 100}, CSkinFrame::kModeInside, IDC_ARROW},
      {{798, 100}, CSkinFrame::kModeRightEdge, IDC_SIZEWE},
      {{796, 525}, CSkinFrame::kModeCorner, IDC_SIZENWSE},
      {{100, 528}, CSkinFrame::kModeBottomEdge, IDC_SIZENS},
      {{792, 528}, CSkinFrame::kModeBottomEdge, IDC_SIZENS},  // corner and bottom: bottom wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y);
    // WM_NCMOUSEMOVE sets the mode, and WM_SETCURSOR then returns TRUE with the cursor that the
    // mode picks.
    window->SendMessage(WM_NCMOUSEMOVE, HTBORDER, ScreenParam(c.at.x, c.at.y));
    EXPECT_EQ(c.mode, window->frame.cursor_mode());
    EXPECT_EQ(TRUE, window->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(window->hwnd()),
                                        MAKELPARAM(HTBORDER, WM_MOUSEMOVE)));
    EXPECT_EQ(::LoadCursorW(nullptr, c.cursor), ::GetCursor());
  }
  // A move inside the client area resets the mode to kModeNone.
  window->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  EXPECT_EQ(CSkinFrame::kModeNone, window->frame.cursor_mode());
}

TEST_F(SkinFrameTest, ResizeTimersKeepTheCursorThreeHundredAndTwoHundredAway) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  PaintFrame(*window);
  const int L = kOffScreenX;
  const int T = kOffScreenY;
  struct Step {
    int x, y;  // cursor, relative to the window's top-left corner
    int w, h;  // window size after the step
  };
  struct Case {
    const char* name;
    POINT press;  // window coordinates
    UINT_PTR timer;
    std::vector<Step> steps;
  };
  // The edge follows the cursor and keeps the offset from the press: pressed at x 799 of 800, a
  // cursor at 699 gives 700. A step only moves an edge if the cursor is more than 300 from the
  // left or 200 from the top, so x 250 leaves 700, x 350 gives 351, y 200 leaves 430 and y 260
  // gives 261. The corner moves only when both limits hold.
  const Case cases[] = {
      {"right edge",
       {kWidth - 1, 100},
       CSkinFrame::kRightEdgeTimer,
       {{699, 100, 700, kHeight},
        {300, 100, 700, kHeight},  // 300 from the left edge: no change
        {250, 100, 700, kHeight},
        {350, 100, 351, kHeight},  // beyond it again: the edge follows
        {500, 300, 501, kHeight}}},
      {"bottom edge",
       {100, kHeight - 1},
       CSkinFrame::kBottomEdgeTimer,
       {{100, 429, kWidth, 430}, {100, 200, kWidth, 430}, {100, 260, kWidth, 261}}},
      {"corner",
       {kWidth - 2, kHeight - 2},
       CSkinFrame::kCornerTimer,
       {{698, 428, 700, 430},
        {290, 300, 700, 430},    // x too close: neither edge moves
        {600, 150, 700, 430},    // y too close
        {698, 528, 700, 530}}},  // the anchor is the last step that moved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores the full size, since the previous case shrank the window.
    window->Move(L, T, kWidth, kHeight);
    PaintFrame(*window);
    // The cursor source starts at the press point, so the frame's starting reading matches the
    // press.
    cursor_ = ToScreen(c.press.x, c.press.y);
    window->SendMessage(WM_NCMOUSEMOVE, HTBORDER, ScreenParam(c.press.x, c.press.y));
    // The press on the border starts this case's timer; each WM_TIMER below is one tick of it.
    window->SendMessage(WM_NCLBUTTONDOWN, HTBORDER, ScreenParam(c.press.x, c.press.y));
    for (const Step& s : c.steps) {
      cursor_ = ToScreen(s.x, s.y);
      window->SendMessage(WM_TIMER, c.timer, 0);
      RECT r = window->WindowRect();
      EXPECT_EQ(L, r.left);
      EXPECT_EQ(T, r.top);
      EXPECT_EQ(s.w, r.right - r.left) << "cursor at " << s.x << "," << s.y;
      EXPECT_EQ(s.h, r.bottom - r.top) << "cursor at " << s.x << "," << s.y;
    }
    EXPECT_TRUE(window->KillTimer(c.timer)) << "the press started this timer";
    // The release ends the resize, so the next case's press starts fresh.
    window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  }
}

TEST_F(SkinFrameTest, CaptionDragMovesTheWindowUntilTheRelease) {
  // Both frame kinds must drag the same way.
  for (SkinFrameKind kind : {SkinFrameKind::kClientMain, SkinFrameKind::kUpdater}) {
    SCOPED_TRACE(kind == SkinFrameKind::kClientMain ? "client" : "updater");
    auto window = MakeWindow(kind);
    PaintFrame(*window);
    cursor_ = ToScreen(400, 10);
    window->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, ScreenParam(400, 10));
    window->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, ScreenParam(400, 10));
    EXPECT_EQ(window->hwnd(), ::GetCapture());
    cursor_ = ToScreen(430, 30);
    // Two ticks take the cursor from (400, 10) to (430, 30) and then to (440, 5), a net (+40, −5),
    // and the window moves by that amount and keeps its width.
    window->SendMessage(WM_TIMER, CSkinFrame::kDragTimer, 0);
    cursor_ = ToScreen(440, 5);
    window->SendMessage(WM_TIMER, CSkinFrame::kDragTimer, 0);
    RECT r = window->WindowRect();
    EXPECT_EQ(kOffScreenX + 40, r.left);
    EXPECT_EQ(kOffScreenY - 5, r.top);
    EXPECT_EQ(kWidth, r.right - r.left);
    // The captured release ends the drag; the window's own table never sees it.
    window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, -20));
    EXPECT_FALSE(window->KillTimer(CSkinFrame::kDragTimer));
    EXPECT_NE(window->hwnd(), ::GetCapture());
    EXPECT_EQ(0, window->lbutton_ups);
  }
}

TEST_F(SkinFrameTest, WhileMaximisedTheCaptionShowsRestoreAndCannotBeDragged) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  // The maximised state without filling the shared screen: the style bit is
  // what the system's IsZoomed reads.
  window->ModifyStyle(0, WS_MAXIMIZE);
  ASSERT_TRUE(::IsZoomed(window->hwnd()));
  auto dc = PaintFrame(*window);
  // The maximise slot (753 to 774) shows the restore image BTN_NOM1 while the window is maximised.
  EXPECT_EQ(ColourOf(L"BTN_NOM1"), dc->Pixel(760, 10));

  cursor_ = ToScreen(400, 10);
  window->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, ScreenParam(400, 10));
  window->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, ScreenParam(400, 10));
  // The press still starts the drag timer; it is killed to check that, then started again for the
  // tick.
  EXPECT_TRUE(window->KillTimer(CSkinFrame::kDragTimer)) << "timer 2 runs";
  window->SetTimer(CSkinFrame::kDragTimer, 20);
  cursor_ = ToScreen(450, 60);
  // The cursor moves by (50, 50), yet the window stays where it was.
  window->SendMessage(WM_TIMER, CSkinFrame::kDragTimer, 0);
  EXPECT_EQ(kOffScreenX, window->WindowRect().left) << "but does nothing";
  EXPECT_EQ(kOffScreenY, window->WindowRect().top);
  window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  // Clears the maximised bit again once the drag is released.
  window->ModifyStyle(WS_MAXIMIZE, 0);
}

TEST_F(SkinFrameTest, UpdaterReactsOnlyToMinimiseAndCloseAndKeepsItsClientClicks) {
  auto window = MakeWindow(SkinFrameKind::kUpdater);
  PaintFrame(*window);
  const POINT close = Centre(window->frame.ItemWindowRect(CaptionItem::kClose));
  // The press on close does nothing; only the release closes.
  window->SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, ScreenParam(close.x, close.y));
  EXPECT_EQ(0, window->closes);
  window->SendMessage(WM_NCLBUTTONUP, HTCLOSE, ScreenParam(close.x, close.y));
  EXPECT_EQ(1, window->closes);
  // Where the client window has its home button, the updater has nothing.
  window->SendMessage(WM_NCLBUTTONUP, HTCAPTION, ScreenParam(698, 12));
  // The close count stays at 1, since this press lands where the client window has its home button
  // and the updater has none.
  EXPECT_EQ(1, window->closes);
  window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
  // The frame passes a plain client-area release on to the window's table.
  EXPECT_EQ(1, window->lbutton_ups) << "an ordinary click in the client area";
}

TEST_F(SkinFrameTest, PrintWindowShowsTheSkinAndTheClientAtItsPlace) {
  auto window = MakeWindow(SkinFrameKind::kUpdater);
  window->Show(SW_SHOWNOACTIVATE);
  MemoryDC dc(nullptr, kWidth, kHeight);
  dc.Fill(RGB(1, 2, 3));
  // PrintWindow has the window draw both its frame and its client into the memory surface.
  ASSERT_TRUE(::PrintWindow(window->hwnd(), dc, 0));
  const POINT origin = window->ClientToScreen(POINT{0, 0});
  const int cx = origin.x - kOffScreenX;
  const int cy = origin.y - kOffScreenY;
  EXPECT_EQ(ColourOf(L"CA_N"), dc.Pixel(5, 5));
  EXPECT_EQ(ColourOf(L"BTN_CLS1"), dc.Pixel(780, 10));
  EXPECT_EQ(ColourOf(L"BB"), dc.Pixel(400, kHeight - 1));
  // The green fill starts exactly at the client origin, and the row just above it belongs to the
  // frame.
  EXPECT_EQ(RGB(0, 255, 0), dc.Pixel(cx, cy)) << "client drawn from its own origin";
  EXPECT_EQ(RGB(0, 255, 0), dc.Pixel(400, 300));
  EXPECT_NE(RGB(0, 255, 0), dc.Pixel(cx, cy - 1));
}

TEST_F(SkinFrameTest, ActivationStylesAndThemeMessages) {
  auto window = MakeWindow(SkinFrameKind::kClientMain);
  // The frame takes WS_SYSMENU off at creation, puts it back on activation and removes it on
  // deactivation, which returns TRUE.
  EXPECT_FALSE(window->Style() & WS_SYSMENU) << "removed at creation";
  window->SendMessage(WM_NCACTIVATE, TRUE, 0);
  EXPECT_TRUE(window->frame.active());
  EXPECT_TRUE(window->Style() & WS_SYSMENU);
  EXPECT_EQ(TRUE, window->SendMessage(WM_NCACTIVATE, FALSE, 0));
  EXPECT_FALSE(window->frame.active());
  EXPECT_FALSE(window->Style() & WS_SYSMENU);
  EXPECT_EQ(0x85, window->SendMessage(0xAE, 0, 0));
  EXPECT_EQ(0x85, window->SendMessage(0xAF, 0, 0));
}

}  // namespace
}  // namespace zeva
