// Dialog: templates by id, the framework's modal loop and the dialog-box
// semantics of Enter, Escape, close and EndDialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/dialog.h"
#include "tests/win/framework_test_ids.h"
#include "tests/win/framework_test_support.h"

namespace zeva {
namespace {

using testing::kOffScreenX;
using testing::kOffScreenY;

// Command ids used by the scripts: the message table routes kEndWithSeven to OnEndWithSeven and
// kDestroy to OnDestroyCommand.
constexpr UINT kEndWithSeven = 1234;
constexpr UINT kDestroy = 1235;

class ScriptedDialog : public Dialog {
 public:
  // Runs at the end of OnInitDialog: posts what the "user" does.
  std::function<void(ScriptedDialog&)> script;
  // When set, PreTranslateMessage claims Escape key-downs, so they never reach the dialog's own
  // Escape handling.
  bool swallow_escape = false;
  // When false, OnInitDialog leaves the position to the framework, which the centring test relies
  // on.
  bool place_itself = true;
  std::vector<UINT> pre_translated;  // messages PreTranslateMessage saw for the edit
  // Set in OnInitDialog from the owner's state at that moment; a modal run is expected to have
  // disabled the owner by then.
  bool owner_enabled_during_run = true;
  HWND owner = nullptr;
  int init_calls = 0;

  ScriptedDialog() : Dialog(IDD_TEST_DIALOG) {}

  HWND Edit() const { return Item(IDC_TEST_EDIT); }

  bool PreTranslateMessage(MSG& msg) override {
    if (msg.hwnd == Edit()) pre_translated.push_back(msg.message);
    // True only for an Escape key-down while swallowing is on; every other message, the Escape
    // key-up included, goes on.
    return swallow_escape && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
  }

  ZEVA_MESSAGE_TABLE(ScriptedDialog, Dialog);

 protected:
  BOOL OnInitDialog() override {
    ++init_calls;
    if (place_itself) SetPosition(kOffScreenX, kOffScreenY);
    if (owner) owner_enabled_during_run = ::IsWindowEnabled(owner) != FALSE;
    if (script) script(*this);
    return TRUE;
  }

 private:
  LRESULT OnEndWithSeven(WPARAM, LPARAM) {
    EndDialog(7);
    return 0;
  }
  // Destroying the window instead of ending the dialog makes DoModal return -1, as the last key
  // case expects.
  LRESULT OnDestroyCommand(WPARAM, LPARAM) {
    DestroyWindow();
    return 0;
  }
};

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(ScriptedDialog)
  {zeva::Command(kEndWithSeven), &ScriptedDialog::OnEndWithSeven},
  {zeva::Command(kDestroy), &ScriptedDialog::OnDestroyCommand},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

void PostKey(HWND hwnd, WPARAM key) {
  ::PostMessageW(hwnd, WM_KEYDOWN, key, 1);
  ::PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, kOffScreenX,
                               kOffScreenY, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner_);
    dialog_.owner = owner_;
  }
  void TearDown() override {
    ::DestroyWindow(owner_);
    // Pumps the messages the owner's destruction leaves behind, so none of them reach the next
    // test.
    testing::PumpMessages();
  }

  HWND owner_ = nullptr;
  ScriptedDialog dialog_;
};

struct KeyCase {
  const char* name;
  std::function<void(ScriptedDialog&)> script;
  INT_PTR expected;
};

TEST_F(DialogTest, ModalRunEndsAsADialogBoxDoes) {
  const KeyCase cases[] = {
      {"Escape in the edit", [](ScriptedDialog& d) { PostKey(d.Edit(), VK_ESCAPE); }, IDCANCEL},
      {"Enter in the edit", [](ScriptedDialog& d) { PostKey(d.Edit(), VK_RETURN); }, IDOK},
      {"close box", [](ScriptedDialog& d) { d.PostMessage(WM_CLOSE); }, IDCANCEL},
      {"EndDialog from a command",
       [](ScriptedDialog& d) { d.PostMessage(WM_COMMAND, kEndWithSeven); }, 7},
      {"EndDialog inside OnInitDialog", [](ScriptedDialog& d) { d.EndDialog(9); }, 9},
      {"window destroyed", [](ScriptedDialog& d) { d.PostMessage(WM_COMMAND, kDestroy); }, -1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh dialog for each case, so init_calls and the recorded owner state start over every
    // time.
    ScriptedDialog dialog;
    dialog.owner = owner_;
    dialog.script = c.script;
    EXPECT_EQ(c.expected, dialog.DoModal(owner_));
    EXPECT_EQ(1, dialog.init_calls);
    EXPECT_FALSE(dialog.owner_enabled_during_run) << "the owner takes no input meanwhile";
    EXPECT_TRUE(::IsWindowEnabled(owner_)) << "and gets it back afterwards";
    EXPECT_EQ(nullptr, dialog.hwnd()) << "the dialog window is gone";
  }
}

TEST_F(DialogTest, PreTranslateMessageSeesMessagesFirstAndCanSwallowThem) {
  dialog_.swallow_escape = true;
  dialog_.script = [](ScriptedDialog& d) {
    // Escape is posted before the command; if it were not swallowed, the run would end with
    // IDCANCEL before the command arrived.
    PostKey(d.Edit(), VK_ESCAPE);
    d.PostMessage(WM_COMMAND, kEndWithSeven);
  };
  EXPECT_EQ(7, dialog_.DoModal(owner_)) << "the swallowed Escape did not cancel";
  // Both key messages reach PreTranslateMessage; only the key-down is swallowed.
  EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}), dialog_.pre_translated);
}

TEST_F(DialogTest, MissingTemplateFailsWithoutTouchingTheOwner) {
  class Missing : public Dialog {
   public:
    // Id 4321 names no template in the test resources.
    Missing() : Dialog(4321) {}
  } missing;
  // The failed run returns -1 without disabling the owner, and a modeless Create fails as well.
  EXPECT_EQ(-1, missing.DoModal(owner_));
  EXPECT_TRUE(::IsWindowEnabled(owner_));
  EXPECT_FALSE(missing.Create(owner_));
}

TEST_F(DialogTest, ModelessDialogIsInitialisedAndEndDialogDestroysIt) {
  ASSERT_TRUE(dialog_.Create(owner_));
  EXPECT_EQ(1, dialog_.init_calls);
  // A modeless dialog leaves the owner enabled.
  EXPECT_TRUE(::IsWindowEnabled(owner_));
  ASSERT_NE(nullptr, dialog_.Edit());
  ASSERT_TRUE(dialog_.SetItemText(IDC_TEST_EDIT, u"  카드 "));
  EXPECT_EQ(u"  카드 ", dialog_.ItemText(IDC_TEST_EDIT));
  HWND hwnd = dialog_.hwnd();
  // A Cancel button click ends the dialog; for a modeless one that destroys the window, so the
  // saved handle no longer names a window.
  dialog_.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                      reinterpret_cast<LPARAM>(dialog_.Item(IDCANCEL)));
  EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(DialogTest, HiddenTemplateThatDoesNotPlaceItselfIsCentred) {
  // Hidden owner: centred on the work area. The modeless dialog of a hidden
  // template is never shown here.
  ::ShowWindow(owner_, SW_HIDE);
  dialog_.place_itself = false;
  ASSERT_TRUE(dialog_.Create(owner_));
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT r = dialog_.WindowRect();
  // Centre is compared with centre within one pixel, since halving an odd width or height rounds.
  EXPECT_NEAR((work.left + work.right) / 2, (r.left + r.right) / 2, 1);
  EXPECT_NEAR((work.top + work.bottom) / 2, (r.top + r.bottom) / 2, 1);
  dialog_.DestroyWindow();

  // place_itself is true by default, so this dialog moves itself off-screen in OnInitDialog and
  // the framework leaves it there.
  ScriptedDialog placed;  // moves itself in OnInitDialog: left there
  ASSERT_TRUE(placed.Create(owner_));
  EXPECT_EQ(kOffScreenX, placed.WindowRect().left);
  EXPECT_EQ(kOffScreenY, placed.WindowRect().top);
}

}  // namespace
}  // namespace zeva
