// Glimter.exe as the user meets it: started from a program directory of its
// own, dragged by its band with the mouse, its about box opened from the
// window menu, and closed by its button or the window menu, which ends it.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "adpopup/placeholder.h"
#include "resources/glimter_ids.h"
#include "tests/win/framework_test_support.h"
#include "tests/win/glimter_test_pictures.h"
#include "tests/win/test_paths.h"

namespace zeva {
namespace {

using testing::BuiltProgram;
using testing::ComScope;
using testing::WinePath;

// Used for every wait on something to appear: the main window after start and the about box after
// each window-menu command.
constexpr DWORD kStartTimeoutMs = 20000;
// Used for every wait on something to end: the process, a closing window, and the process after
// the destructor terminates it.
constexpr DWORD kEndTimeoutMs = 10000;

// A started program that is ended on every way out of the test.
class ChildProcess {
 public:
  // A ChildProcess that was never started keeps a null hProcess, so its destructor returns without
  // touching any handle.
  ChildProcess() = default;
  // Copying is deleted because the destructor closes the handles, and a copy would close them a
  // second time.
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // The zero-timeout wait only asks whether the program still runs. A live program is terminated
  // with code 9 and waited for, so it has ended before the handles are closed.
  ~ChildProcess() {
    if (!info_.hProcess) return;
    if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(info_.hProcess, 9);
      ::WaitForSingleObject(info_.hProcess, kEndTimeoutMs);
    }
    ::CloseHandle(info_.hProcess);
    ::CloseHandle(info_.hThread);
  }

  // The command line is the quoted path, so a directory with spaces stays one argument. It is
  // passed as a writable buffer because CreateProcessW may modify it. The current directory is
  // inherited from the test, not set to the program's directory.
  bool Start(const std::wstring& path) {
    std::wstring line = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    return ::CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &info_) != FALSE;
  }
  // Only a signalled process counts as ended. A timeout of 0 polls without waiting.
  bool Ended(DWORD timeout_ms) const {
    return ::WaitForSingleObject(info_.hProcess, timeout_ms) == WAIT_OBJECT_0;
  }
  // GetExitCodeProcess reports STILL_ACTIVE while the process runs. The preset keeps the same
  // value if the call fails.
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }
  // Used by WaitForWindow to accept only windows of this process.
  DWORD id() const { return info_.dwProcessId; }

 private:
  // Owns the process and thread handles filled in by CreateProcessW.
  PROCESS_INFORMATION info_{};
};

// A visible top-level window of process `pid` titled `title`, waited for.
HWND WaitForWindow(DWORD pid, const std::wstring& title, DWORD timeout_ms) {
  // EnumWindows takes a plain callback, so the lambda below cannot capture. Its inputs and result
  // travel through this struct, passed as the LPARAM.
  struct Search {
    DWORD pid;
    const std::wstring* title;
    HWND found;
  };
  // Polls every 50 ms. `waited` counts only the sleeps, and the last check happens once `waited`
  // reaches the timeout: for 20000 ms that is 401 searches.
  for (DWORD waited = 0;; waited += 50) {
    Search search{pid, &title, nullptr};
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
          auto* s = reinterpret_cast<Search*>(param);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          // Titles longer than 127 characters are cut off here, so they can never equal a longer
          // expected title.
          wchar_t text[128] = {};
          ::GetWindowTextW(window, text, 128);
          if (owner == s->pid && ::IsWindowVisible(window) && *s->title == text) {
            s->found = window;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found || waited >= timeout_ms) return search.found;
    ::Sleep(50);
  }
}

// Checks IsWindow before every sleep, so a window already destroyed returns true at once. Every 50
// ms it checks the timeout, then sleeps again.
bool WaitUntilGone(HWND window, DWORD timeout_ms) {
  for (DWORD waited = 0; ::IsWindow(window); waited += 50) {
    if (waited >= timeout_ms) return false;
    ::Sleep(50);
  }
  return true;
}

// Reads at most 127 characters. A missing control gives an empty string.
std::wstring ChildText(HWND dialog, int id) {
  wchar_t text[128] = {};
  ::GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

// The texts of the dialog's static controls, one per line.
std::wstring StaticTexts(HWND dialog) {
  std::wstring texts;
  // Walks only the direct children, in Z order. Grandchildren are not visited.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    ::GetClassNameW(child, cls, 32);
    wchar_t text[128] = {};
    ::GetWindowTextW(child, text, 128);
    // Only non-empty texts of the "Static" class are kept, each followed by a newline, so a search
    // that ends in "\n" matches a text ending that way.
    if (std::wstring(cls) == L"Static" && text[0]) texts += std::wstring(text) + L"\n";
  }
  return texts;
}

// Only the flags are set, with zero deltas and no absolute flag, so the event lands wherever
// SetCursorPos last put the cursor.
void SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof(input));
}

class GlimterProgramTest : public ::testing::Test {
 protected:
  // Builds a program directory of its own in the work directory: the executable beside
  // Image\adv.jpg from the sources. It then starts the copy and waits for its window titled
  // "MIRT".
  void SetUp() override {
    const std::wstring dir = work_.path();
    ASSERT_TRUE(
        ::CopyFileW(BuiltProgram(L"Glimter.exe").c_str(), (dir + L"\\Glimter.exe").c_str(), FALSE));
    ASSERT_TRUE(::CreateDirectoryW((dir + L"\\Image").c_str(), nullptr));
    ASSERT_TRUE(::CopyFileW(WinePath(ZEVA_SOURCE_DIR "/resources/Image/adv.jpg").c_str(),
                            (dir + L"\\Image\\adv.jpg").c_str(), FALSE));
    ASSERT_TRUE(glimter_.Start(dir + L"\\Glimter.exe"));
    window_ = WaitForWindow(glimter_.id(), L"MIRT", kStartTimeoutMs);
    ASSERT_NE(nullptr, window_);
  }

  // Screen coordinates of the whole window, re-read on every call.
  RECT WindowRect() const {
    RECT rect{};
    ::GetWindowRect(window_, &rect);
    return rect;
  }

  // Declared before glimter_, so it is destroyed after it. The program is therefore ended before
  // its directory is removed.
  testing::ScopedWorkDirectory work_;
  ChildProcess glimter_;
  HWND window_ = nullptr;
};

TEST_F(GlimterProgramTest, CloseButtonEndsTheProgram) {
  const RECT rect = WindowRect();
  EXPECT_EQ(0, rect.left);
  EXPECT_EQ(0, rect.top);
  // The close button is found by its control id inside the main window.
  HWND button = ::GetDlgItem(window_, IDC_CLOSE);
  ASSERT_NE(nullptr, button);
  ::PostMessageW(button, BM_CLICK, 0, 0);
  // Exit code 0 tells a program that ended by itself apart from the destructor's 9.
  EXPECT_TRUE(glimter_.Ended(kEndTimeoutMs));
  EXPECT_EQ(0u, glimter_.ExitCode());
}

TEST_F(GlimterProgramTest, WindowMenuOpensTheAboutBoxAndClosesTheProgram) {
  // The system keeps the four low bits of a window-menu command: 16 to 31 are the about entry.
  for (WPARAM command : {WPARAM{IDM_ABOUTBOX}, WPARAM{IDM_ABOUTBOX + 15}}) {
    SCOPED_TRACE(command);
    ::PostMessageW(window_, WM_SYSCOMMAND, command, 0);
    // The about box is found as a new visible top-level window of the same process, by its title.
    HWND about = WaitForWindow(glimter_.id(), L"关于 Glimter", kStartTimeoutMs);
    ASSERT_NE(nullptr, about);
    EXPECT_NE(std::wstring::npos, StaticTexts(about).find(L"Glimter，1.0 版\n"));
    EXPECT_EQ(L"确定", ChildText(about, IDOK));
    // While the modal about box is up, its owner is disabled.
    EXPECT_FALSE(::IsWindowEnabled(window_)) << "the about box is modal";
    RECT box{};
    ::GetWindowRect(about, &box);
    const RECT popup = WindowRect();
    // Centres are compared in integer halves, within 2 pixels. For example, a popup from 0 to 700
    // has its centre at 350.
    EXPECT_NEAR((popup.left + popup.right) / 2, (box.left + box.right) / 2, 2) << "centred";
    EXPECT_NEAR((popup.top + popup.bottom) / 2, (box.top + box.bottom) / 2, 2);
    ::PostMessageW(about, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntilGone(about, kEndTimeoutMs));
    // Posting IDOK returns at once, so the main window is given up to 100 × 20 ms to be enabled
    // again.
    for (int i = 0; i < 100 && !::IsWindowEnabled(window_); ++i) ::Sleep(20);
    EXPECT_TRUE(::IsWindowEnabled(window_));
    // A zero timeout checks that closing the about box did not end the program.
    EXPECT_FALSE(glimter_.Ended(0));
  }
  ::PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(glimter_.Ended(kEndTimeoutMs));
}

// The colour on the screen, read from the display itself.
COLORREF ScreenPixel(int x, int y) {
  // A DC for the whole screen, so the pixel read is what is displayed, covering windows included.
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

// Repaints the window until the screen shows `expected` at every point, or gives up.
bool ScreenShows(HWND window, const std::vector<std::pair<POINT, COLORREF>>& expected) {
  // Up to 50 rounds of 100 ms. Each round invalidates the window with erase, so it paints again
  // before the pixels are read.
  for (int round = 0; round < 50; ++round) {
    ::InvalidateRect(window, nullptr, TRUE);
    ::Sleep(100);
    bool all = true;
    for (const auto& [point, colour] : expected) {
      // Exact comparison: only pictures whose colours survive unchanged, such as bitmaps, suit
      // this check.
      if (ScreenPixel(point.x, point.y) != colour) all = false;
    }
    if (all) return true;
  }
  return false;
}

TEST_F(GlimterProgramTest, PaintsThePictureOfItsProgramDirectoryAsItIsNow) {
  ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  // Checks at the popup's centre, (350, 225) with the window at the origin, that the popup is on
  // top there, since the screen is read directly.
  ASSERT_EQ(window_, ::GetAncestor(::WindowFromPoint(POINT{350, 225}), GA_ROOT))
      << "another window covers the popup";
  const std::wstring picture = work_.path() + L"\\Image\\adv.jpg";
  {
    // COM is held only while the picture is written and is released before any repaint is checked.
    ComScope com;
    // Bitmap data under the .jpg name at half the window's size, so each probe at 100 or 600 by
    // 100 or 400 falls well inside one stretched quadrant.
    ASSERT_TRUE(testing::WriteQuadrants(picture, GUID_ContainerFormatBmp, 350, 225));
  }
  EXPECT_TRUE(ScreenShows(window_, {{{100, 100}, testing::kTopLeft},
                                    {{600, 100}, testing::kTopRight},
                                    {{100, 400}, testing::kBottomLeft},
                                    {{600, 400}, testing::kBottomRight}}))
      << "the replaced picture, stretched over the window";

  ASSERT_TRUE(::DeleteFileW(picture.c_str()));
  EXPECT_TRUE(ScreenShows(window_, {{{100, 10}, kPlaceholderBand}, {{100, 200}, kPlaceholderBody}}))
      << "the placeholder once the picture is gone";
  ::PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(glimter_.Ended(kEndTimeoutMs));
}

TEST_F(GlimterProgramTest, MouseDragsTheWindowByItsTopBandOnly) {
  struct Case {
    int y;  // where the mouse is pressed, below the window's top edge
    bool moves;
  };
  // y 10 lies inside the top band, y 30 below it.
  const Case cases[] = {{10, true}, {30, false}};
  constexpr int kDx = 150;
  constexpr int kDy = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pressed " << c.y << " pixels below the top");
    ::SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    ::SetForegroundWindow(window_);
    // Each case starts from the origin, where the SetWindowPos call above puts the window back.
    const POINT start{200, c.y};
    ASSERT_TRUE(::SetCursorPos(start.x, start.y));
    ::Sleep(100);
    ASSERT_EQ(window_, ::GetAncestor(::WindowFromPoint(start), GA_ROOT))
        << "another window covers the popup";
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    // Ten steps reach the full offset. Integer division gives, for example, step 3 → (45, 30) and
    // step 10 → (150, 100).
    for (int step = 1; step <= 10; ++step) {
      ::Sleep(30);
      ::SetCursorPos(start.x + kDx * step / 10, start.y + kDy * step / 10);
      SendMouse(MOUSEEVENTF_MOVE);
    }
    ::Sleep(100);
    SendMouse(MOUSEEVENTF_LEFTUP);
    RECT rect = WindowRect();
    // Only a case that should move waits, up to 50 × 20 ms, stopping once `left` leaves 0.
    for (int i = 0; i < 50 && c.moves && rect.left == 0; ++i) {
      ::Sleep(20);
      rect = WindowRect();
    }
    if (c.moves) {
      EXPECT_EQ(kDx, rect.left);
      EXPECT_EQ(kDy, rect.top);
    } else {
      ::Sleep(200);  // time for a move that should not happen
      rect = WindowRect();
      EXPECT_EQ(0, rect.left);
      EXPECT_EQ(0, rect.top);
    }
    // Dragging must move the window without resizing it.
    EXPECT_EQ(700, rect.right - rect.left);
    EXPECT_EQ(450, rect.bottom - rect.top);
  }
}

}  // namespace
}  // namespace zeva
