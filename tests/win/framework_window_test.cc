// Window: message tables, default processing, binding from creation on,
// reflection to child objects, menus of owner-drawn items.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "framework/gdi.h"
#include "framework/menu.h"
#include "framework/timer.h"
#include "framework/window.h"
#include "tests/win/framework_test_support.h"

namespace zeva {
namespace {

using testing::kOffScreenX;
using testing::kOffScreenY;

// Private message numbers above WM_APP, so no system message collides with them. kBaseOnly is
// handled only by BaseWindow's table; kOverridden is handled by both tables.
constexpr UINT kAskAnswer = WM_APP + 1;
constexpr UINT kThrow = WM_APP + 2;
constexpr UINT kBaseOnly = WM_APP + 3;
constexpr UINT kOverridden = WM_APP + 4;

// Sees every message before the table, as a hook does.
class Recorder : public MessageHook {
 public:
  std::vector<UINT> seen;
  // Records each message and returns false, so the message still goes on to the table and the
  // default processing.
  bool HookMessage(Window&, UINT message, WPARAM, LPARAM, LRESULT&) override {
    seen.push_back(message);
    return false;
  }
};

class BaseWindow : public Window {
 public:
  ZEVA_MESSAGE_TABLE(BaseWindow, Window);

 protected:
  // Records the handle at the moment the framework calls this hook; the tests compare it with
  // hwnd() after Create or Subclass.
  void PreSubclassWindow() override { pre_subclass_hwnd = hwnd(); }
  // Set when the framework signals the window's last message; checked after DestroyWindow.
  void OnFinalMessage() override { final_message = true; }

 public:
  HWND pre_subclass_hwnd = nullptr;
  bool final_message = false;

 private:
  LRESULT OnBaseOnly(WPARAM, LPARAM) { return 1; }
  LRESULT OnOverridden(WPARAM, LPARAM) { return 1; }
};

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(BaseWindow)
  {kBaseOnly, &BaseWindow::OnBaseOnly},
  {kOverridden, &BaseWindow::OnOverridden},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

class TestWindow : public BaseWindow {
 public:
  // For example, id 100 with code EN_SETFOCUS (0x0100) gives 100 * 65536 + 256 = 6553856.
  std::vector<UINT> commands;  // "id * 0x10000 + code" of the handled commands
  int notifies = 0;
  int timers = 0;
  int sys_commands = 0;
  int set_text_calls = 0;
  Recorder recorder;

  // The hook is added before Create, so it sees the creation messages, WM_NCCREATE among them.
  TestWindow() { AddMessageHook(&recorder); }

  bool Create() {
    return Window::Create(nullptr,
                          RECT{kOffScreenX, kOffScreenY, kOffScreenX + 200, kOffScreenY + 100},
                          u"test", WS_POPUP | WS_CAPTION);
  }

  ZEVA_MESSAGE_TABLE(TestWindow, BaseWindow);

 private:
  LRESULT OnAskAnswer(WPARAM, LPARAM) { return 42; }
  // The test expects this throw to end as a 0 result, and the next message to be handled as usual.
  LRESULT OnThrow(WPARAM, LPARAM) { throw std::runtime_error("handler failed"); }
  // Shares kOverridden with BaseWindow; returning 2 instead of 1 shows which table answered.
  LRESULT OnOverridden(WPARAM, LPARAM) { return 2; }
  // Command(100) carries no code, so this handler runs for every notification code of id 100.
  LRESULT OnCommand100(WPARAM wparam, LPARAM) {
    commands.push_back(100u * 0x10000u + HIWORD(wparam));
    return 0;
  }
  // Command(101, EN_CHANGE) matches only that pair; other codes of id 101 go unhandled.
  LRESULT OnChange101(WPARAM wparam, LPARAM) {
    commands.push_back(101u * 0x10000u + HIWORD(wparam));
    return 0;
  }
  LRESULT OnNotify200(WPARAM, LPARAM) {
    ++notifies;
    // This value comes back to the sender of WM_NOTIFY.
    return 77;
  }
  LRESULT OnTimer7(WPARAM, LPARAM) {
    ++timers;
    return 0;
  }
  // Returning without Default() means the system's close never runs, so the window survives
  // SC_CLOSE.
  LRESULT OnSysCommandClose(WPARAM, LPARAM) {
    ++sys_commands;
    return 0;
  }
  LRESULT OnSetText(WPARAM, LPARAM) {
    ++set_text_calls;
    return Default();  // the text is still stored by the default processing
  }
};

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(TestWindow)
  {kAskAnswer, &TestWindow::OnAskAnswer},
  {kThrow, &TestWindow::OnThrow},
  {kOverridden, &TestWindow::OnOverridden},
  {zeva::Command(100), &TestWindow::OnCommand100},
  {zeva::Command(101, EN_CHANGE), &TestWindow::OnChange101},
  {zeva::Notify(200, NM_CLICK), &TestWindow::OnNotify200},
  {zeva::TimerTick(7), &TestWindow::OnTimer7},
  {zeva::SysCommand(SC_CLOSE), &TestWindow::OnSysCommandClose},
  {WM_SETTEXT, &TestWindow::OnSetText},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

TEST(WindowTest, TableEntriesAnswerTheirMessagesAndTheRestGoesToTheDefault) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(42, window.SendMessage(kAskAnswer));
  EXPECT_EQ(1, window.SendMessage(kBaseOnly)) << "the base class's table is chained";
  EXPECT_EQ(2, window.SendMessage(kOverridden)) << "the derived class's entry comes first";

  // Unhandled messages reach the default procedure: WM_GETTEXT returns the text
  // WM_SETTEXT stored through the handler's Default().
  ASSERT_TRUE(window.SetText(u"제목 "));
  EXPECT_EQ(1, window.set_text_calls);
  EXPECT_EQ(u"제목 ", window.GetText());
}

TEST(WindowTest, CommandNotifyTimerAndSysCommandKeysMatchIdAndCode) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  // BN_CLICKED is 0, so the first recorded entry is 100 * 65536 = 6553600.
  window.SendMessage(WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), 0);
  window.SendMessage(WM_COMMAND, MAKEWPARAM(100, EN_SETFOCUS), 0);  // any code for 100
  window.SendMessage(WM_COMMAND, MAKEWPARAM(101, EN_SETFOCUS), 0);  // not EN_CHANGE: unhandled
  window.SendMessage(WM_COMMAND, MAKEWPARAM(101, EN_CHANGE), 0);
  // Id 102 has no entry, so nothing is recorded.
  window.SendMessage(WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), 0);
  EXPECT_EQ((std::vector<UINT>{100u * 0x10000u + BN_CLICKED, 100u * 0x10000u + EN_SETFOCUS,
                               101u * 0x10000u + EN_CHANGE}),
            window.commands);

  // NMHDR holds the sender window, the id and the code; only this first one matches both the id
  // 200 and the NM_CLICK of the entry.
  NMHDR click{window.hwnd(), 200, static_cast<UINT>(NM_CLICK)};
  NMHDR other_code{window.hwnd(), 200, static_cast<UINT>(NM_DBLCLK)};
  NMHDR other_id{window.hwnd(), 201, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(77, window.SendMessage(WM_NOTIFY, 200, reinterpret_cast<LPARAM>(&click)));
  window.SendMessage(WM_NOTIFY, 200, reinterpret_cast<LPARAM>(&other_code));
  window.SendMessage(WM_NOTIFY, 201, reinterpret_cast<LPARAM>(&other_id));
  EXPECT_EQ(1, window.notifies);

  window.SendMessage(WM_TIMER, 7, 0);
  // Only timer id 7 has an entry.
  window.SendMessage(WM_TIMER, 8, 0);
  EXPECT_EQ(1, window.timers);

  // The system may set the four low bits of a system command.
  window.SendMessage(WM_SYSCOMMAND, SC_CLOSE | 0x2, 0);
  EXPECT_EQ(1, window.sys_commands);
  EXPECT_TRUE(window.IsWindow()) << "the handler took SC_CLOSE; no default close";
}

TEST(WindowTest, AThrowingHandlerLeavesTheWindowWorking) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(0, window.SendMessage(kThrow));
  EXPECT_EQ(42, window.SendMessage(kAskAnswer));
}

TEST(WindowTest, CreatedWindowIsBoundFromItsFirstMessages) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(window.hwnd(), window.pre_subclass_hwnd);
  EXPECT_EQ(&window, Window::FromHandle(window.hwnd()));
  ASSERT_FALSE(window.recorder.seen.empty());
  auto index_of = [&](UINT message) {
    for (size_t i = 0; i < window.recorder.seen.size(); ++i) {
      if (window.recorder.seen[i] == message) return static_cast<int>(i);
    }
    return -1;
  };
  // WM_NCCREATE and WM_NCCALCSIZE both arrive before WM_CREATE, so the hook seeing them shows the
  // object was bound from the first messages.
  EXPECT_GE(index_of(WM_NCCREATE), 0);
  EXPECT_GE(index_of(WM_NCCALCSIZE), 0);
  EXPECT_LT(index_of(WM_NCCREATE), index_of(WM_CREATE));
}

TEST(WindowTest, DestroyingUnbindsAndEndsWithTheFinalMessage) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  HWND hwnd = window.hwnd();
  ASSERT_TRUE(window.DestroyWindow());
  EXPECT_TRUE(window.final_message);
  EXPECT_EQ(nullptr, window.hwnd());
  EXPECT_FALSE(::IsWindow(hwnd));
}

// An object owns a window it made with Create. A window it took over with Subclass stays with its
// creator.
TEST(WindowTest, ObjectDestroysTheWindowItCreatedButNotOneItWasAttachedTo) {
  HWND created;
  {
    TestWindow window;
    ASSERT_TRUE(window.Create());
    created = window.hwnd();
  }
  EXPECT_FALSE(::IsWindow(created));

  TestWindow parent;
  ASSERT_TRUE(parent.Create());
  HWND check = ::CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20,
                                 parent.hwnd(), reinterpret_cast<HMENU>(300), nullptr, nullptr);
  ASSERT_TRUE(check);
  {
    BaseWindow attached;
    // Subclass binds an existing control, and PreSubclassWindow runs with the control's handle.
    ASSERT_TRUE(attached.Subclass(check));
    EXPECT_EQ(check, attached.pre_subclass_hwnd);
    EXPECT_EQ(&attached, Window::FromHandle(check));
    // The temporary Window is a second object for the same control, and is refused.
    EXPECT_FALSE(Window().Subclass(check)) << "one object per window";
  }
  ASSERT_TRUE(::IsWindow(check));
  // Leaving the scope unbinds the object without destroying the control, and FromHandle forgets
  // the control.
  EXPECT_EQ(nullptr, Window::FromHandle(check));
  // The control's own procedure still answers.
  ::SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(BST_CHECKED, ::SendMessageW(check, BM_GETCHECK, 0, 0));
}

// A procedure put above ours (as a tooltip's subclass is) keeps working when
// our object lets the window go, and a new object can take the window again.
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR counter) {
  // dwRefData carries a pointer to the test's counter; each WM_SETTEXT adds one before passing the
  // message on.
  if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(counter);
  return ::DefSubclassProc(hwnd, message, wparam, lparam);
}

TEST(WindowTest, AProcedureAboveOursOutlivesTheBindingAndTheWindowCanBeBoundAgain) {
  TestWindow parent;
  ASSERT_TRUE(parent.Create());
  HWND check = ::CreateWindowExW(0, L"BUTTON", L"x", WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20,
                                 parent.hwnd(), reinterpret_cast<HMENU>(301), nullptr, nullptr);
  ASSERT_TRUE(check);
  int above = 0;
  {
    TestWindow first;
    ASSERT_TRUE(first.Subclass(check));
    // Installed after our subclass, so CountingProc sits above ours and sees messages first.
    ASSERT_TRUE(::SetWindowSubclass(check, &CountingProc, 1, reinterpret_cast<DWORD_PTR>(&above)));
    ::SetWindowTextW(check, L"one");
    // One SetWindowTextW reaches both procedures: our handler and the counter above it.
    EXPECT_EQ(1, first.set_text_calls);
    EXPECT_EQ(1, above);
  }
  // first has gone and unbound, yet CountingProc is still installed and keeps counting.
  EXPECT_EQ(nullptr, Window::FromHandle(check));
  ::SetWindowTextW(check, L"two");
  EXPECT_EQ(2, above);
  wchar_t text[16] = {};
  ::GetWindowTextW(check, text, 16);
  EXPECT_STREQ(L"two", text) << "the control's own procedure still answers";
  {
    TestWindow second;
    // Binding again works while the foreign subclass is still installed.
    ASSERT_TRUE(second.Subclass(check));
    EXPECT_EQ(&second, Window::FromHandle(check));
    ::SetWindowTextW(check, L"three");
    EXPECT_EQ(1, second.set_text_calls);
    EXPECT_EQ(3, above);
    ::SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(check, BM_GETCHECK, 0, 0));
  }
  ::RemoveWindowSubclass(check, &CountingProc, 1);
  EXPECT_TRUE(::DestroyWindow(check));
  // A window made afterwards, perhaps with the same handle, binds afresh.
  TestWindow later;
  ASSERT_TRUE(later.Create());
  // The new window is bound to the new object, not to any entry left from the destroyed one.
  EXPECT_EQ(&later, Window::FromHandle(later.hwnd()));
}

TEST(ScopedTimerTest, TimerEndsWithItsOwner) {
  TestWindow window;
  ASSERT_TRUE(window.Create());
  {
    ScopedTimer timer;
    // Id 5 with a 60-second period, so the timer never fires during the test.
    ASSERT_TRUE(timer.Start(window.hwnd(), 5, 60000));
    EXPECT_TRUE(timer.running());
  }
  // The ScopedTimer's destructor stopped timer 5, so nothing is left to kill.
  EXPECT_FALSE(::KillTimer(window.hwnd(), 5)) << "already killed";
}

// ---- reflection ----

class ReflectingChild : public Window {
 public:
  int clicks = 0;
  int notifies = 0;
  int draws = 0;
  int measures = 0;
  // A stock brush needs no deleting; OnCtlColor hands it back as the colour answer.
  HBRUSH brush = reinterpret_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));

  ZEVA_MESSAGE_TABLE(ReflectingChild, Window);

 private:
  LRESULT OnClicked(WPARAM, LPARAM) {
    ++clicks;
    return 0;
  }
  LRESULT OnNotify(WPARAM, LPARAM) {
    ++notifies;
    return 5;
  }
  LRESULT OnDrawItem(WPARAM, LPARAM) {
    ++draws;
    return TRUE;
  }
  LRESULT OnMeasureItem(WPARAM, LPARAM lparam) {
    ++measures;
    // Writes the height into the caller's structure, which the parent's sender reads back.
    reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight = 19;
    return TRUE;
  }
  LRESULT OnCtlColor(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(brush); }
};

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(ReflectingChild)
  {zeva::Reflected(WM_COMMAND, BN_CLICKED), &ReflectingChild::OnClicked},
  {zeva::Reflected(WM_NOTIFY, NM_CLICK), &ReflectingChild::OnNotify},
  {zeva::Reflected(WM_DRAWITEM), &ReflectingChild::OnDrawItem},
  {zeva::Reflected(WM_MEASUREITEM), &ReflectingChild::OnMeasureItem},
  {zeva::Reflected(WM_CTLCOLORBTN), &ReflectingChild::OnCtlColor},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

class RecordingMenu : public Menu {
 public:
  int draws = 0;
  int measures = 0;
  // Called for owner-drawn items of this menu; each hook only counts, and MeasureItem also writes
  // height 19.
  void DrawItem(DRAWITEMSTRUCT&) override { ++draws; }
  void MeasureItem(MEASUREITEMSTRUCT& measure) override {
    ++measures;
    measure.itemHeight = 19;
  }
};

// The fixture is a parent TestWindow with an owner-drawn button of id 100 bound to
// ReflectingChild. parent_ is declared first, so it is destroyed after child_. The attached child
// leaves the button alone, and the button goes with the parent's window.
class ReflectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.Create());
    HWND button = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_OWNERDRAW, 0, 0, 20, 20,
                                    parent_.hwnd(), reinterpret_cast<HMENU>(100), nullptr, nullptr);
    ASSERT_TRUE(child_.Subclass(button));
  }

  TestWindow parent_;
  ReflectingChild child_;
};

TEST_F(ReflectionTest, NotificationsTheChildHandlesDoNotReachTheParent) {
  // lParam carries the child's window, which routes the notification to the child object first.
  parent_.SendMessage(WM_COMMAND, MAKEWPARAM(100, BN_CLICKED),
                      reinterpret_cast<LPARAM>(child_.hwnd()));
  EXPECT_EQ(1, child_.clicks);
  EXPECT_TRUE(parent_.commands.empty());

  // A notification the child has no entry for goes on to the parent's table.
  parent_.SendMessage(WM_COMMAND, MAKEWPARAM(100, BN_SETFOCUS),
                      reinterpret_cast<LPARAM>(child_.hwnd()));
  EXPECT_EQ((std::vector<UINT>{100u * 0x10000u + BN_SETFOCUS}), parent_.commands);

  // A menu command with the same id is no notification of the control.
  parent_.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0);
  // lParam 0 marks a menu command, so the child is not asked and the parent's Command(100) entry
  // records code 0.
  EXPECT_EQ(1, child_.clicks);
  // Two entries: BN_SETFOCUS from above and this code-0 command.
  EXPECT_EQ(2u, parent_.commands.size());
}

TEST_F(ReflectionTest, NotifyDrawMeasureAndColoursAreReflected) {
  NMHDR click{child_.hwnd(), 100, static_cast<UINT>(NM_CLICK)};
  // The child's return value, 5, comes back as the parent's answer.
  EXPECT_EQ(5, parent_.SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&click)));
  EXPECT_EQ(1, child_.notifies);

  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_BUTTON;
  draw.CtlID = 100;
  draw.hwndItem = child_.hwnd();
  // The draw structure names the child's window; the measure below names only the control id 100.
  EXPECT_EQ(TRUE, parent_.SendMessage(WM_DRAWITEM, 100, reinterpret_cast<LPARAM>(&draw)));
  EXPECT_EQ(1, child_.draws);

  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_BUTTON;
  measure.CtlID = 100;
  parent_.SendMessage(WM_MEASUREITEM, 100, reinterpret_cast<LPARAM>(&measure));
  EXPECT_EQ(1, child_.measures);
  // The height the child wrote reaches the structure the parent was sent.
  EXPECT_EQ(19u, measure.itemHeight);

  ClientDC dc(child_.hwnd());
  // For WM_CTLCOLORBTN the child's window is in lParam, and the brush the child returns becomes
  // the parent's answer.
  EXPECT_EQ(reinterpret_cast<LRESULT>(child_.brush),
            parent_.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.Get()),
                                reinterpret_cast<LPARAM>(child_.hwnd())));
}

TEST_F(ReflectionTest, OwnerDrawnMenuItemsGoToTheirMenuObject) {
  RecordingMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // With MF_OWNERDRAW the last argument is the item data rather than text; it comes back as
  // itemData in the measure and draw structures.
  const ULONG_PTR data = 0x1234;
  ASSERT_TRUE(::AppendMenuW(menu, MF_OWNERDRAW, 32773, reinterpret_cast<LPCWSTR>(data)));

  MEASUREITEMSTRUCT measure{};
  measure.CtlType = ODT_MENU;
  measure.itemID = 32773;
  measure.itemData = data;
  // wParam is 0 for menu items.
  EXPECT_EQ(TRUE, parent_.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure)));
  EXPECT_EQ(1, menu.measures);
  EXPECT_EQ(19u, measure.itemHeight);

  DRAWITEMSTRUCT draw{};
  draw.CtlType = ODT_MENU;
  draw.itemID = 32773;
  draw.itemData = data;
  // For menu items the draw structure's hwndItem holds the menu handle.
  draw.hwndItem = reinterpret_cast<HWND>(menu.handle());
  EXPECT_EQ(TRUE, parent_.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw)));
  EXPECT_EQ(1, menu.draws);

  // An item of no menu object (other data) is not claimed.
  measure.itemData = 0x9999;
  parent_.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
  // Data 0x9999 matches no item of a menu object, so the count stays at 1.
  EXPECT_EQ(1, menu.measures);
}

TEST(MenuTest, MenuObjectDestroysItsMenuAndForgetsIt) {
  HMENU handle;
  {
    Menu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    handle = menu.handle();
    // A menu object is registered under its handle while it lives.
    EXPECT_EQ(&menu, Menu::FromHandle(handle));
  }
  // Destruction both destroys the menu and drops the registration.
  EXPECT_FALSE(::IsMenu(handle));
  EXPECT_EQ(nullptr, Menu::FromHandle(handle));

  Menu kept;
  ASSERT_TRUE(kept.CreatePopupMenu());
  // Detach gives up both ownership and the registration, so the caller destroys the menu.
  HMENU detached = kept.Detach();
  EXPECT_TRUE(::IsMenu(detached));
  EXPECT_EQ(nullptr, Menu::FromHandle(detached));
  ::DestroyMenu(detached);
}

}  // namespace
}  // namespace zeva
