// CLinkLabel: attachment, painting of text and underline, cursor, clicks.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "framework/gdi.h"
#include "tests/win/framework_test_support.h"
#include "widgets/link_label.h"

namespace zeva {
namespace {

using testing::kOffScreenX;
using testing::kOffScreenY;

// Paper is the prefilled background, kLine the underline and kInk the text; kInk has more blue
// than red, which lets the off-state test tell text pixels from line pixels.
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kLine = RGB(255, 0, 0);
constexpr COLORREF kInk = RGB(48, 96, 129);
// The same id names the static control and the owner's message table entry, so a label click is
// routed to OnLabelClicked.
constexpr UINT kLabelId = 1011;

class Owner : public Window {
 public:
  int clicks = 0;
  ZEVA_MESSAGE_TABLE(Owner, Window);

 private:
  // Counts the STN_CLICKED commands that the table routes from the control with kLabelId.
  LRESULT OnLabelClicked(WPARAM, LPARAM) {
    ++clicks;
    return 0;
  }
};

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(Owner)
  {zeva::Command(kLabelId, STN_CLICKED), &Owner::OnLabelClicked},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

class LinkLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.Create(nullptr,
                              RECT{kOffScreenX, kOffScreenY, kOffScreenX + 300, kOffScreenY + 100},
                              u"owner", WS_POPUP | WS_VISIBLE));
    // The stock GUI font is given both to the label and to Metrics, so the expected underline
    // positions use the same text metrics as the painting.
    font_ = reinterpret_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }

  // A static control as a dialog template makes it, attached to a label.
  void MakeLabel(const wchar_t* text) {
    // SS_LEFT without SS_NOTIFY: attaching must add SS_NOTIFY itself. Each control is kHeight
    // pixels high, which fixes where the text is centred.
    HWND hwnd = ::CreateWindowExW(
        0, L"STATIC", text, WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 200, kHeight, owner_.hwnd(),
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kLabelId)), nullptr, nullptr);
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ASSERT_TRUE(label_.Subclass(hwnd));
  }

  TEXTMETRICW Metrics() const {
    MemoryDC dc(nullptr, 1, 1);
    // The metrics come from the font selected into a 1 × 1 memory surface; nothing is drawn.
    SelectScope select(dc, font_);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    return metrics;
  }

  void PaintInto(MemoryDC& dc) {
    dc.Fill(kPaper);
    label_.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
  }

  static constexpr int kHeight = 20;
  Owner owner_;
  CLinkLabel label_;
  HFONT font_ = nullptr;
};

TEST_F(LinkLabelTest, AttachingAsksForClicksAndFindsAHandCursor) {
  MakeLabel(L"비밀번호 찾기 ");
  EXPECT_TRUE(label_.Style() & SS_NOTIFY);
  EXPECT_NE(nullptr, label_.hand_cursor());

  // The label sets its hand cursor and returns TRUE, which stops the default handling from setting
  // another cursor.
  EXPECT_EQ(TRUE, label_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(label_.hwnd()),
                                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  EXPECT_EQ(label_.hand_cursor(), ::GetCursor());
}

TEST_F(LinkLabelTest, UnderlineRunsFromFourToTheEstimatedLength) {
  const TEXTMETRICW metrics = Metrics();
  // The underline sits on the row just below the vertically centred text: with tmHeight 16, (20 −
  // 16) / 2 + 16 = 18.
  const int line_y = (kHeight - metrics.tmHeight) / 2 + metrics.tmHeight;
  struct Case {
    const wchar_t* text;
    int end;  // first pixel after the line
  };
  // The line starts at x 4 and ends 35 pixels past length × tmAveCharWidth. With tmAveCharWidth 7,
  // "abc" gives 4 + 21 + 35 = 60, so pixels 4 to 59 are kLine and 60 is paper. Length counts
  // UTF-16 units: 8 for the Korean text with its spaces.
  const Case cases[] = {
      {L"", 39},
      {L"abc", 4 + 3 * metrics.tmAveCharWidth + 35},
      {L"신규회원 가입 ", 4 + 8 * metrics.tmAveCharWidth + 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text of " << std::wstring(c.text).size() << " units");
    // The label is detached and attached to a new control, so each case paints only its own text.
    label_.Unsubclass();
    MakeLabel(c.text);
    label_.SetTextColor(kInk);
    label_.SetUnderline(1, kLine);
    // A fill colour is set, yet (100, 1) must stay paper: painting does not touch the background.
    label_.SetFillColor(RGB(242, 242, 242));
    MemoryDC dc(nullptr, 200, kHeight);
    PaintInto(dc);
    EXPECT_EQ(kPaper, dc.Pixel(3, line_y));
    EXPECT_EQ(kLine, dc.Pixel(4, line_y));
    EXPECT_EQ(kLine, dc.Pixel(c.end - 1, line_y));
    EXPECT_EQ(kPaper, dc.Pixel(c.end, line_y));
    // The pixels just above and below the last line pixel are paper, so the line is one pixel
    // high.
    EXPECT_EQ(kPaper, dc.Pixel(c.end - 1, line_y - 1)) << "one pixel high";
    EXPECT_EQ(kPaper, dc.Pixel(c.end - 1, line_y + 1));
    EXPECT_EQ(kPaper, dc.Pixel(100, 1)) << "no background is painted";
  }
}

TEST_F(LinkLabelTest, TextIsDrawnInItsColourFromXFourAndWithoutLineWhenUnderlineIsOff) {
  MakeLabel(L"WWWW");
  label_.SetTextColor(kInk);
  label_.SetUnderline(0, kLine);
  MemoryDC dc(nullptr, 200, kHeight);
  PaintInto(dc);
  int ink = 0;
  int first_ink_x = 200;
  bool any_line = false;
  // Scans all 200 × kHeight pixels and counts every pixel that is not paper.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < 200; ++x) {
      COLORREF c = dc.Pixel(x, y);
      // Text may be smoothed: every pixel off the paper is ink, and none is reddish.
      if (c != kPaper) {
        ++ink;
        if (GetRValue(c) > GetBValue(c)) any_line = true;
        if (x < first_ink_x) first_ink_x = x;
      }
    }
  }
  EXPECT_GT(ink, 10);
  // The text starts between x 4 and 6, which leaves room for smoothing at the glyph edges.
  EXPECT_GE(first_ink_x, 4);
  EXPECT_LE(first_ink_x, 6);
  EXPECT_FALSE(any_line);
}

TEST_F(LinkLabelTest, ClickReachesTheOwnerAsTheStaticNotification) {
  MakeLabel(L"去购买电视直播套餐点卡");
  // A press and a release at the same point make one click, which reaches the owner once as a
  // WM_COMMAND carrying STN_CLICKED.
  label_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  label_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(1, owner_.clicks);
}

}  // namespace
}  // namespace zeva
