// The ad popup's window in this process: its shape, the picture drawn from the
// file at every paint, the placeholder for a file that is not a picture, the
// drag band and the close button.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "adpopup/glimter_dlg.h"
#include "adpopup/placeholder.h"
#include "framework/gdi.h"
#include "resources/glimter_ids.h"
#include "tests/win/framework_test_support.h"
#include "tests/win/glimter_test_pictures.h"
#include "tests/win/test_paths.h"

namespace zeva {
namespace {

using testing::ComScope;
using testing::kBottomLeft;
using testing::kBottomRight;
using testing::kTopLeft;
using testing::kTopRight;

// Magenta fills the DC before painting, so any pixel the window leaves unpainted shows up as this
// colour.
constexpr COLORREF kUntouched = RGB(255, 0, 255);

// True when every channel differs by at most `tolerance`. With 0 the colours must be equal.
bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Prints a colour as #rrggbb, so failed comparisons of these strings read as colours, not as
// numbers.
std::string Hex(COLORREF c) {
  char text[16];
  wsprintfA(text, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

class GlimterWindowTest : public ::testing::Test {
 protected:
  // The Image folder is created but adv.jpg is not, so each test decides what the file holds. The
  // dialog gets the file's path, and pending messages are pumped after creation.
  void SetUp() override {
    image_dir_ = work_.path() + L"\\Image";
    ASSERT_TRUE(::CreateDirectoryW(image_dir_.c_str(), nullptr));
    picture_ = image_dir_ + L"\\adv.jpg";
    dialog_ = std::make_unique<CGlimterDlg>(Text(FromWin(picture_)));
    ASSERT_TRUE(dialog_->Create());
    testing::PumpMessages();
  }

  // COM lives only for the write, since the window must draw without the caller's COM.
  bool WriteQuadrants(const GUID& container, int width, int height) {
    ComScope com;
    return testing::WriteQuadrants(picture_, container, width, height);
  }

  // The client area as the window paints it, over a colour nothing draws.
  std::unique_ptr<MemoryDC> Paint() {
    // Exactly the window's client size, so pixel (699, 449) is its bottom-right corner.
    auto dc = std::make_unique<MemoryDC>(nullptr, CGlimterDlg::kWidth, CGlimterDlg::kHeight);
    dc->Fill(kUntouched);
    // WM_PRINTCLIENT has the window paint its client area into this DC, so pixels are read without
    // the screen.
    dialog_->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc->Get()), PRF_CLIENT);
    return dc;
  }

  void ExpectPlaceholder(const MemoryDC& dc) {
    // Probes both ends of the band, including (699, 24), the last row it covers. The body is
    // probed down to the bottom-right corner.
    EXPECT_EQ(Hex(kPlaceholderBand), Hex(dc.Pixel(100, 10))) << "drag band";
    EXPECT_EQ(Hex(kPlaceholderBand), Hex(dc.Pixel(699, 24)));
    EXPECT_EQ(Hex(kPlaceholderBody), Hex(dc.Pixel(100, 200)));
    EXPECT_EQ(Hex(kPlaceholderBody), Hex(dc.Pixel(699, 449)));
    // The point (350, 255) is expected to carry the placeholder's mark, not its body colour.
    EXPECT_EQ(Hex(kPlaceholderMark), Hex(dc.Pixel(350, 255))) << "the empty-picture mark";
  }

  testing::ScopedWorkDirectory work_;
  std::wstring image_dir_;
  std::wstring picture_;
  std::unique_ptr<CGlimterDlg> dialog_;
};

TEST_F(GlimterWindowTest, OpensFramelessAtTheTopLeftWithItsTitleMenuAndCloseButton) {
  const RECT window = dialog_->WindowRect();
  EXPECT_EQ(0, window.left);
  EXPECT_EQ(0, window.top);
  EXPECT_EQ(700, window.right - window.left);
  EXPECT_EQ(450, window.bottom - window.top);
  const RECT client = dialog_->ClientRect();
  EXPECT_EQ(700, client.right);
  EXPECT_EQ(450, client.bottom);
  // None of the frame or caption style bits may be set.
  EXPECT_EQ(0, dialog_->Style() & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
  EXPECT_TRUE(dialog_->Style() & WS_VISIBLE);
  EXPECT_TRUE(dialog_->ExStyle() & WS_EX_APPWINDOW) << "shown on the task bar";
  EXPECT_EQ(u"MIRT", dialog_->GetText());
  EXPECT_NE(0, dialog_->SendMessage(WM_GETICON, ICON_BIG));
  EXPECT_NE(0, dialog_->SendMessage(WM_GETICON, ICON_SMALL));

  HWND button = dialog_->Item(IDC_CLOSE);
  ASSERT_NE(nullptr, button);
  EXPECT_TRUE(::IsWindowVisible(button));
  EXPECT_EQ(static_cast<LONG>(BS_OWNERDRAW), ::GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK);
  RECT at{};
  ::GetWindowRect(button, &at);
  ::MapWindowPoints(nullptr, dialog_->hwnd(), reinterpret_cast<POINT*>(&at), 2);
  EXPECT_EQ(675, at.left);
  EXPECT_EQ(2, at.top);
  EXPECT_EQ(21, at.right - at.left);
  EXPECT_EQ(21, at.bottom - at.top);

  // FALSE returns the window's current menu rather than resetting it.
  HMENU menu = ::GetSystemMenu(dialog_->hwnd(), FALSE);
  ASSERT_NE(nullptr, menu);
  const int count = ::GetMenuItemCount(menu);
  ASSERT_GE(count, 2);
  EXPECT_EQ(static_cast<UINT>(IDM_ABOUTBOX), ::GetMenuItemID(menu, count - 1));
  wchar_t text[64] = {};
  ::GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
  EXPECT_STREQ(L"关于 Glimter(&A)...", text);
  MENUITEMINFOW separator{};
  separator.cbSize = sizeof(separator);
  separator.fMask = MIIM_FTYPE;
  // The item just before the about entry must be a separator.
  ASSERT_TRUE(::GetMenuItemInfoW(menu, count - 2, TRUE, &separator));
  EXPECT_TRUE(separator.fType & MFT_SEPARATOR);
}

TEST_F(GlimterWindowTest, PictureIsStretchedUprightOverTheWholeWindow) {
  struct Case {
    const char* name;
    GUID container;
    int width;
    int height;
    int tolerance;  // JPEG is lossy
    int margin;     // how close to the quadrant edges the pixels are checked
  };
  // The margin grows with the stretch: 70 × 90 is scaled 10 times wide and 5 times high, so edge
  // pixels blend over more screen pixels than a doubled picture does.
  const Case cases[] = {
      {"bitmap 350 x 225, doubled", GUID_ContainerFormatBmp, 350, 225, 0, 3},
      {"JPEG 350 x 225, doubled", GUID_ContainerFormatJpeg, 350, 225, 40, 10},
      {"bitmap 1400 x 450, squeezed to half its width", GUID_ContainerFormatBmp, 1400, 450, 0, 3},
      {"JPEG 700 x 450, as it is", GUID_ContainerFormatJpeg, 700, 450, 40, 10},
      {"bitmap 70 x 90, another aspect ratio", GUID_ContainerFormatBmp, 70, 90, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteQuadrants(c.container, c.width, c.height));
    auto dc = Paint();
    // The quadrants meet at the window's centre whatever the picture's size:
    // a picture drawn at its own size, mirrored or upside down fails here.
    const int m = c.margin;
    struct Probe {
      int x, y;
      COLORREF expected;
    };
    // Four corners plus one point inside each quadrant near the centre. Only an upright picture,
    // stretched over the whole window, matches all eight.
    const Probe probes[] = {
        {0, 0, kTopLeft},
        {699, 0, kTopRight},
        {0, 449, kBottomLeft},
        {699, 449, kBottomRight},
        {350 - m, 225 - m, kTopLeft},
        {350 + m, 225 - m, kTopRight},
        {350 - m, 225 + m, kBottomLeft},
        {350 + m, 225 + m, kBottomRight},
    };
    for (const Probe& p : probes) {
      const COLORREF got = dc->Pixel(p.x, p.y);
      EXPECT_TRUE(Near(p.expected, got, c.tolerance))
          << "at " << p.x << "," << p.y << ": " << Hex(got) << " instead of " << Hex(p.expected);
    }
  }
}

TEST_F(GlimterWindowTest, ReplacedPictureIsShownAtTheNextPaint) {
  // Each colour differs from the last, so every paint must have read the newly written file.
  const COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 30, 200), RGB(30, 180, 30)};
  for (COLORREF colour : colours) {
    {
      ComScope com;
      // A 40 × 30 single-colour picture fills the whole window once stretched, so the centre and
      // the far corner both show it.
      ASSERT_TRUE(testing::WritePicture(picture_, GUID_ContainerFormatBmp, 40, 30,
                                        [&](int, int) { return colour; }));
    }
    auto dc = Paint();
    EXPECT_EQ(Hex(colour), Hex(dc->Pixel(350, 225)));
    EXPECT_EQ(Hex(colour), Hex(dc->Pixel(699, 449)));
  }
  ASSERT_TRUE(::DeleteFileW(picture_.c_str()));
  // Deleting the file has the next paint fall back to the placeholder.
  ExpectPlaceholder(*Paint());
}

TEST_F(GlimterWindowTest, FileThatIsNotAPictureShowsThePlaceholderAndTheWindowStillCloses) {
  ASSERT_TRUE(WriteQuadrants(GUID_ContainerFormatJpeg, 350, 225));
  // Real JPEG and bitmap bytes are captured before the file is deleted, to build truncated cases
  // from them.
  const std::string jpeg = testing::ReadBytes(picture_);
  ASSERT_GT(jpeg.size(), 1000u);
  ASSERT_TRUE(WriteQuadrants(GUID_ContainerFormatBmp, 350, 225));
  const std::string bitmap = testing::ReadBytes(picture_);
  ASSERT_TRUE(::DeleteFileW(picture_.c_str()));

  struct Case {
    const char* name;
    std::function<bool()> make;
  };
  // Local copies, so the case lambdas capture plain strings by value, not the fixture.
  const std::wstring picture = picture_;
  const std::wstring image_dir = image_dir_;
  // Turns bytes into a maker that writes them to adv.jpg when the case runs.
  auto write = [picture](std::string bytes) {
    return [picture, bytes] { return testing::WriteBytes(picture, bytes); };
  };
  const Case cases[] = {
      {"missing file", [] { return true; }},
      {"empty file", write("")},
      {"text", write("<html><body>no picture here</body></html>\r\n")},
      {"JPEG header only", write(jpeg.substr(0, 20))},
      {"first half of a JPEG", write(jpeg.substr(0, jpeg.size() / 2))},
      {"bitmap header only", write(bitmap.substr(0, 30))},
      {"first half of a bitmap", write(bitmap.substr(0, bitmap.size() / 2))},
      {"zero bytes of a bitmap's size", write(std::string(bitmap.size(), '\0'))},
      {"a folder named adv.jpg",
       [picture] { return ::CreateDirectoryW(picture.c_str(), nullptr) != 0; }},
      {"no Image folder", [image_dir] { return ::RemoveDirectoryW(image_dir.c_str()) != 0; }},
  };
  for (const Case& c : cases) {
    // Before each case, any file or folder named adv.jpg is removed and the Image folder is
    // recreated, ignoring failures, so no case inherits the last one's leftovers.
    SCOPED_TRACE(c.name);
    ::DeleteFileW(picture_.c_str());
    ::RemoveDirectoryW(picture_.c_str());
    ::CreateDirectoryW(image_dir_.c_str(), nullptr);
    // The maker returns false if its setup failed, and the case stops there rather than testing a
    // wrong state.
    ASSERT_TRUE(c.make());
    ExpectPlaceholder(*Paint());
  }

  // Usable and closable: the close button still ends the window.
  HWND button = dialog_->Item(IDC_CLOSE);
  ASSERT_NE(nullptr, button);
  ::SendMessageW(dialog_->hwnd(), WM_COMMAND, MAKEWPARAM(IDC_CLOSE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  // SendMessage handles the click before it returns, so the window must already be destroyed.
  EXPECT_FALSE(::IsWindow(dialog_->hwnd()));
}

TEST_F(GlimterWindowTest, TopTwentyFivePixelsDragTheWindow) {
  struct Case {
    int x, y;  // from the window's top left corner
    LRESULT expected;
  };
  // The cases fix the band's edges: rows 1 to 24 from column 1 to at least column 699. Row 0, row
  // 25 and column 0 are client area.
  const Case cases[] = {
      {10, 10, HTCAPTION},  {10, 30, HTCLIENT},   {350, 1, HTCAPTION}, {10, 24, HTCAPTION},
      {10, 25, HTCLIENT},   {10, 0, HTCLIENT},    {0, 10, HTCLIENT},   {1, 10, HTCAPTION},
      {699, 10, HTCAPTION}, {350, 300, HTCLIENT},
  };
  // A second origin checks that hit testing uses the window's position and not raw screen
  // coordinates.
  const POINT origins[] = {{0, 0}, {120, 85}};
  for (POINT origin : origins) {
    ASSERT_TRUE(dialog_->SetPosition(origin.x, origin.y));
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "window at " << origin.x << "," << origin.y << ", point "
                                        << c.x << "," << c.y);
      // WM_NCHITTEST takes screen coordinates, hence the origin is added to each point.
      EXPECT_EQ(c.expected,
                dialog_->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(origin.x + c.x, origin.y + c.y)));
    }
  }
}

}  // namespace
}  // namespace zeva
