// The login dialog, the card binding dialog and the update prompt as real
// dialogs under Wine, worked as a user would, with their requests going
// through WinInet to a zeva-demo-service of the test's own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "client/bind_card_dlg.h"
#include "client/config.h"
#include "client/login_dlg.h"
#include "client/session_start.h"
#include "client/text_cipher.h"
#include "client/update_tip_dlg.h"
#include "framework/gdi.h"
#include "framework/inet.h"
#include "resources/zeva_popup_ids.h"
#include "tests/win/demo_service_fixture.h"
#include "tests/win/user_script.h"

namespace zeva::testing {
namespace {

// Maps the control's screen rectangle into the dialog's client coordinates, passing the RECT as
// its two corner points; the close button comes out at left 275, top 2.
RECT ChildRect(HWND dialog, int id) {
  RECT r{};
  ::GetWindowRect(::GetDlgItem(dialog, id), &r);
  ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The current text of a dialog control, found by its ID.
std::wstring Item(HWND dialog, int id) { return WindowText(::GetDlgItem(dialog, id)); }

// Each test starts from an anonymous session authorized against the fixture's demo service, whose
// address is written enciphered into config.ini where the client reads it.
class PopupDialogs : public DemoServiceFixture {
 protected:
  void SetUp() override {
    DemoServiceFixture::SetUp();
    // A fatal failure in the base setup leaves nothing to configure.
    if (HasFatalFailure()) return;
    session_.program_directory = ProgramDirectory();
    // url_ + "/tv" is the root under which login.action and tvcheck.action answer, stored
    // enciphered under ServerUrl.
    WriteConfigValue(session_.program_directory, kConfigSection, u"ServerUrl",
                     EncipherText(AsciiToText(url_ + "/tv")), kConfigFile);
    // 1 means the service issued session_.session_id, which every later request carries.
    ASSERT_EQ(AuthorizeSession(session_, WinInetFactory(), ::GetTickCount()), 1);
  }
  // Logs in through the service directly, not through the dialog, tying the login to the session's
  // identifier; the answer must hold Result 1.
  void LogInAs(const std::string& user, const std::string& password) {
    ASSERT_NE(Fetch("/tv/login.action?um=" + user + "&pwd=" + password +
                    "&uuid=" + Utf16ToUtf8(session_.session_id))
                  .find("<Result>1</Result>"),
              std::string::npos);
  }
  // Reads from the same section and file SetUp writes to.
  Text Config(TextView key) {
    return ReadConfigValue(session_.program_directory, kConfigSection, key, kConfigFile);
  }
  // How the service now answers for a paid channel of the premium package.
  std::string PaidCheck() {
    const std::string body =
        Fetch("/tv/tvcheck.action?id=304&uuid=" + Utf16ToUtf8(session_.session_id) + "&tmp=1");
    // Returns the text between the markers: "<Result>-4</Result>" gives "-4", open + 8 skipping
    // the eight characters of "<Result>"; with no opening marker it gives "none".
    const size_t open = body.find("<Result>"), close = body.find("</Result>");
    return open == std::string::npos ? "none" : body.substr(open + 8, close - open - 8);
  }

  // Tests that alter the session work on a copy of it.
  SessionState session_;
};

// ---- Login ----

TEST_F(PopupDialogs, LoginOpensEmptyWithTheBoxCheckedAndTheFocusInTheUserName) {
  CLoginDlg dialog(session_, WinInetFactory());
  // Filled by the first step while the modal dialog runs, and checked only after DoModal returns.
  struct Seen {
    std::wstring labels[5];
    bool checked = false, focus_in_user = false, password_hidden = false;
    RECT close{}, login{};
    int tools = 0;
    SIZE client{};
    LRESULT band = 0, below_band = 0;
  } seen;
  UserScript user({
      [&] {
        HWND d = dialog.hwnd();
        seen.labels[0] = Item(d, IDC_LOGIN_USER_LABEL);
        seen.labels[1] = Item(d, IDC_LOGIN_PASSWORD_LABEL);
        seen.labels[2] = Item(d, IDC_LOGIN_REMEMBER);
        seen.labels[3] = Item(d, IDC_LOGIN_FIND_PASSWORD);
        seen.labels[4] = Item(d, IDC_LOGIN_JOIN);
        seen.checked = ::IsDlgButtonChecked(d, IDC_LOGIN_REMEMBER) == BST_CHECKED;
        seen.focus_in_user = ::GetFocus() == ::GetDlgItem(d, IDC_LOGIN_USER);
        seen.password_hidden =
            (::GetWindowLongW(::GetDlgItem(d, IDC_LOGIN_PASSWORD), GWL_STYLE) & ES_PASSWORD) != 0;
        seen.close = ChildRect(d, IDC_LOGIN_CLOSE);
        seen.login = ChildRect(d, IDOK);
        seen.tools = dialog.tooltip().ToolCount();
        const RECT c = dialog.ClientRect();
        seen.client = {c.right, c.bottom};
        const RECT w = dialog.WindowRect();
        // WM_NCHITTEST takes screen coordinates: 10 pixels below the window's top is the draggable
        // band, 40 pixels below is client area.
        seen.band = ::SendMessageW(d, WM_NCHITTEST, 0, MAKELPARAM(w.left + 100, w.top + 10));
        seen.below_band = ::SendMessageW(d, WM_NCHITTEST, 0, MAKELPARAM(w.left + 100, w.top + 40));
      },
      [] { Screenshot("login-empty"); },
      [&] { PostKey(::GetDlgItem(dialog.hwnd(), IDC_LOGIN_USER), VK_ESCAPE); },
  });
  // Escape ends the dialog with IDCANCEL.
  EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "Escape closes the dialog";
  // Every step must have run before the dialog closed.
  ASSERT_TRUE(user.finished());
  EXPECT_EQ(seen.labels[0], L"아이디: ");
  EXPECT_EQ(seen.labels[1], L"비밀번호: ");
  EXPECT_EQ(seen.labels[2], L"자동 로그인 ");
  EXPECT_EQ(seen.labels[3], L"비밀번호 찾기 ");
  EXPECT_EQ(seen.labels[4], L"신규회원 가입 ");
  EXPECT_TRUE(seen.checked);
  EXPECT_TRUE(seen.focus_in_user);
  EXPECT_TRUE(seen.password_hidden);
  EXPECT_EQ(seen.close.left, 275);
  EXPECT_EQ(seen.close.top, 2);
  EXPECT_EQ(seen.close.right - seen.close.left, 21);
  EXPECT_EQ(seen.login.left, 180);
  EXPECT_EQ(seen.login.top, 160);
  EXPECT_EQ(seen.login.right - seen.login.left, 75);
  EXPECT_EQ(seen.login.bottom - seen.login.top, 24);
  EXPECT_EQ(seen.tools, 1) << "the close button's tooltip";
  // The client area is at least 300 × 220.
  EXPECT_GE(seen.client.cx, 300);
  EXPECT_GE(seen.client.cy, 220);
  EXPECT_EQ(seen.band, HTCAPTION) << "dragged by the title band";
  EXPECT_EQ(seen.below_band, HTCLIENT);
}

TEST_F(PopupDialogs, LoginStatusTextsAndFocus) {
  // A user name of spaces alone gets the same status as none; focus is the control ID expected to
  // hold the focus afterwards.
  struct Case {
    const char* what;
    const wchar_t* user;
    const wchar_t* password;
    const char16_t* status;
    int focus;
    const char* shot;
  } cases[] = {
      {"no user name", L"   ", L"demo1234", u"계정번호를 입력한 후 다시 로그인 하세요 ",
       IDC_LOGIN_USER, "login-no-user"},
      {"no password", L"demo", L"", u"비밀번호를 입력한 후 다시 로그인 하세요 ", IDC_LOGIN_PASSWORD,
       "login-no-password"},
      {"wrong password", L"demo", L"wrong", u"아이디 혹은 비밀번호 오류 ", IDC_LOGIN_PASSWORD,
       "login-wrong-password"},
  };
  // A new dialog per case, so each starts empty.
  for (const Case& c : cases) {
    CLoginDlg dialog(session_, WinInetFactory());
    Text status;
    int focus = -1;
    UserScript user({
        [&] {
          Type(dialog.hwnd(), IDC_LOGIN_USER, c.user);
          Type(dialog.hwnd(), IDC_LOGIN_PASSWORD, c.password);
          ::SetFocus(::GetDlgItem(dialog.hwnd(), IDOK));
          Click(dialog.hwnd(), IDOK);
        },
        [&] {
          // Read in a later step, after the click has been handled.
          status = dialog.status_text();
          // The focus was moved to OK before the click, so where it ends up is the dialog's own
          // doing.
          focus = ::GetDlgCtrlID(::GetFocus());
        },
        [&] { Screenshot(c.shot); },
        [&] { Click(dialog.hwnd(), IDC_LOGIN_CLOSE); },
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what << ": the close button cancels";
    ASSERT_TRUE(user.finished()) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(focus, c.focus) << c.what;
  }
}

TEST_F(PopupDialogs, LoginStatusForAnswersWithoutTheMarkersAndForFailures) {
  struct Case {
    const char* what;
    Text server_address;  // replaces the session's
    const char16_t* status;
    const char* shot;
  } cases[] = {
      // An identifier the service does not know: -1, which the dialog does not expect.
      {"unknown session", Text(), u"시스템 오류", "login-system-error"},
      {"address of a kind WinInet cannot open", u"mailto:tv@example.com", u"로그인 실패 ",
       "login-failed"},
      {"nothing listening", u"http://127.0.0.1:1/tv", u"", nullptr},
  };
  for (const Case& c : cases) {
    // Each case works on a copy, leaving the fixture's session for the next.
    SessionState session = session_;
    // An empty server_address marks the unknown-session case, which keeps the address and replaces
    // the identifier.
    if (c.server_address.empty())
      session.session_id = u"0000000000000000000000000000dead";
    else
      session.server_address = c.server_address;
    CLoginDlg dialog(session, WinInetFactory());
    // Starts as "(not read)" so a step that never ran shows in the check below.
    Text status = u"(not read)";
    UserScript user({
        [&] {
          Type(dialog.hwnd(), IDC_LOGIN_USER, L"demo");
          Type(dialog.hwnd(), IDC_LOGIN_PASSWORD, L"demo1234");
          // Enter in the password box submits the login.
          PostKey(::GetDlgItem(dialog.hwnd(), IDC_LOGIN_PASSWORD), VK_RETURN);
        },
        [&] { status = dialog.status_text(); },
        [&] {
          if (c.shot) Screenshot(c.shot);
        },
        [&] { PostKey(::GetDlgItem(dialog.hwnd(), IDC_LOGIN_USER), VK_ESCAPE); },
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
    ASSERT_TRUE(user.finished()) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
}

TEST_F(PopupDialogs, AcceptedLoginIsRememberedOnlyWithTheBoxChecked) {
  for (const bool remember : {true, false}) {
    // A fresh anonymous session and no remembered login for each run.
    ASSERT_EQ(AuthorizeSession(session_, WinInetFactory(), ::GetTickCount()), 1);
    // Both remembered values are cleared so only this run can fill them.
    WriteConfigValue(session_.program_directory, kConfigSection, u"Username", u"", kConfigFile);
    WriteConfigValue(session_.program_directory, kConfigSection, u"Pwd", u"", kConfigFile);
    CLoginDlg dialog(session_, WinInetFactory());
    UserScript user({
        [&] {
          Type(dialog.hwnd(), IDC_LOGIN_USER, L"  demo  ");
          Type(dialog.hwnd(), IDC_LOGIN_PASSWORD, L"demo1234");
          // The box starts checked, so one click turns it off; the next step also sets it
          // unchecked directly, so the run does not rest on the click alone.
          if (!remember) Click(dialog.hwnd(), IDC_LOGIN_REMEMBER);
        },
        [&] {
          if (!remember) ::CheckDlgButton(dialog.hwnd(), IDC_LOGIN_REMEMBER, BST_UNCHECKED);
          PostKey(::GetDlgItem(dialog.hwnd(), IDC_LOGIN_USER), VK_RETURN);
        },
    });
    ASSERT_EQ(dialog.DoModal(), IDOK) << "remember " << remember;
    // The typed "  demo  " comes back as "demo".
    EXPECT_EQ(dialog.user_name(), u"demo") << "trimmed";
    EXPECT_EQ(dialog.password(), u"demo1234");
    // The check carries session_'s identifier, so it shows the dialog logged this very session in.
    EXPECT_EQ(PaidCheck(), "-4") << "the service knows the login: a card is missing now";
    if (remember) {
      EXPECT_EQ(Config(u"Username"), u"demo");
      EXPECT_EQ(DecipherText(Config(u"Pwd")), u"demo1234");
      // The stored password is enciphered, not the plain text.
      EXPECT_NE(Config(u"Pwd"), u"demo1234");
    } else {
      EXPECT_EQ(Config(u"Username"), u"") << "the box unchecked leaves config.ini alone";
      EXPECT_EQ(Config(u"Pwd"), u"");
    }
  }
}

TEST_F(PopupDialogs, BothLinksOpenTheOfficialSite) {
  CLoginDlg dialog(session_, WinInetFactory());
  std::vector<Text> opened;
  // Replaces opening the address with recording it, so no browser starts.
  dialog.open_address = [&](TextView address) { opened.emplace_back(address); };
  UserScript user({
      [&] {
        // A press and release at (2, 2) inside each link, posted so the dialog's loop handles them
        // in turn.
        for (int id : {IDC_LOGIN_FIND_PASSWORD, IDC_LOGIN_JOIN}) {
          HWND link = ::GetDlgItem(dialog.hwnd(), id);
          ::PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
          ::PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        }
      },
      [&] { Click(dialog.hwnd(), IDC_LOGIN_CLOSE); },
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const Text site = AsciiToText(url_ + "/web/site.html");
  // Both links lead to the same site page under the service address.
  EXPECT_EQ(opened, (std::vector<Text>{site, site}));
  EXPECT_NE(Fetch("/web/site.html").find("<html"), std::string::npos) << "the service has the page";
}

TEST_F(PopupDialogs, PopupLookIsPaintedAsTheSharedLook) {
  CLoginDlg dialog(session_, WinInetFactory());
  COLORREF top_middle = 0, left_middle = 0, inside = 0;
  int orange = 0;
  UserScript user({
      [&] {
        Type(dialog.hwnd(), IDC_LOGIN_USER, L"");
        // An empty user name shows the status line the orange count looks for.
        Click(dialog.hwnd(), IDOK);  // shows a status text
      },
      [&] {
        const RECT c = dialog.ClientRect();
        // PaintLook draws into an off-screen DC of the client's size, so pixels are read without
        // depending on the screen.
        MemoryDC dc(nullptr, c.right, c.bottom);
        dialog.PaintLook(dc);
        top_middle = dc.Pixel(c.right / 2, 0);
        left_middle = dc.Pixel(0, c.bottom / 2);
        inside = dc.Pixel(20, c.bottom - 20);
        // Counts pure orange pixels in rows 190 to 203, columns 45 to 299.
        for (int y = 190; y < 204; ++y) {
          for (int x = 45; x < 300; ++x) orange += dc.Pixel(x, y) == RGB(255, 128, 0);
        }
      },
      [&] { Click(dialog.hwnd(), IDC_LOGIN_CLOSE); },
  });
  dialog.DoModal();
  EXPECT_EQ(top_middle, RGB(102, 102, 102)) << "grey outline";
  EXPECT_EQ(left_middle, RGB(102, 102, 102));
  EXPECT_EQ(inside, RGB(242, 242, 242)) << "the picture's body";
  EXPECT_GT(orange, 20) << "the status line in orange at (45, 190)";
}

// ---- Card binding ----

TEST_F(PopupDialogs, CardDialogShowsItsTemplateTexts) {
  // Logged in first, so the binding dialog opens for an account.
  LogInAs("demo", "demo1234");
  CBindCardDlg dialog(session_, WinInetFactory());
  std::wstring texts[4];
  RECT bind{}, close{};
  int tools = 0;
  UserScript user({
      [&] {
        HWND d = dialog.hwnd();
        texts[0] = Item(d, IDC_BIND_PROMPT);
        texts[1] = Item(d, IDC_BIND_NUMBER_LABEL);
        texts[2] = Item(d, IDC_BIND_PASSWORD_LABEL);
        texts[3] = Item(d, IDC_BIND_BUY_LINK);
        bind = ChildRect(d, IDC_BIND_BUTTON);
        close = ChildRect(d, IDC_BIND_CLOSE);
        tools = dialog.tooltip().ToolCount();
      },
      [] { Screenshot("bindcard-empty"); },
      [&] {
        // The buy link gets the same press and release as the login links; the dialog stays open
        // and Escape follows.
        HWND link = ::GetDlgItem(dialog.hwnd(), IDC_BIND_BUY_LINK);
        ::PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        ::PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
      },
      [&] { PostKey(::GetDlgItem(dialog.hwnd(), IDC_BIND_CARD_NUMBER), VK_ESCAPE); },
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "the link changes nothing; Escape cancels";
  EXPECT_EQ(texts[0], L"您还未绑定该节目套餐，请输入卡号绑定：");
  EXPECT_EQ(texts[1], L"卡号：");
  EXPECT_EQ(texts[2], L"密码：");
  EXPECT_EQ(texts[3], L"去购买电视直播套餐点卡");
  EXPECT_EQ(bind.left, 216);
  EXPECT_EQ(bind.top, 79);
  EXPECT_EQ(bind.right - bind.left, 45);
  EXPECT_EQ(bind.bottom - bind.top, 22);
  EXPECT_EQ(tools, 1);
  // Nothing was typed, so no number remains after cancelling.
  EXPECT_EQ(dialog.card_number(), u"");
}

TEST_F(PopupDialogs, CardStatusTexts) {
  LogInAs("demo", "demo1234");
  struct Case {
    const char* what;
    const wchar_t* number;
    const wchar_t* password;
    const char16_t* status;
    const char* shot;
  } cases[] = {
      {"no card number", L"  ", L"1111", u"请输入卡号后再绑定", "bindcard-no-number"},
      {"no password", L"1000000001", L"", u"请输入密码后再绑定", "bindcard-no-password"},
      {"wrong password", L"1000000001", L"9999", u"卡号或者密码错误", "bindcard-wrong"},
      {"card of another account", L"4000000004", L"4444", u"系统错误", "bindcard-system-error"},
  };
  // A new dialog per case; the status is read in the step after Enter has been handled.
  for (const Case& c : cases) {
    CBindCardDlg dialog(session_, WinInetFactory());
    Text status;
    UserScript user({
        [&] {
          Type(dialog.hwnd(), IDC_BIND_CARD_NUMBER, c.number);
          Type(dialog.hwnd(), IDC_BIND_CARD_PASSWORD, c.password);
          // Enter binds as the button does; it never ends the dialog by itself.
          PostKey(::GetDlgItem(dialog.hwnd(), IDC_BIND_CARD_PASSWORD), VK_RETURN);
        },
        [&] { status = dialog.status_text(); },
        [&] { Screenshot(c.shot); },
        [&] { Click(dialog.hwnd(), IDC_BIND_CLOSE); },
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
    ASSERT_TRUE(user.finished()) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
}

TEST_F(PopupDialogs, CardMessagesKeepTheDialogOpen) {
  struct Case {
    const char* what;
    bool log_in;
    const char16_t* session_id;  // nullptr: the session's own
    const wchar_t* message;
    const char* shot;
  } cases[] = {
      {"not logged in", false, nullptr, L"还未登录！", "message-not-logged-in"},
      {"unknown session", false, u"0000000000000000000000000000dead", L"UUID错误！",
       "message-uuid"},
  };
  for (const Case& c : cases) {
    SessionState session = session_;
    // nullptr keeps the fixture's anonymous session, which has not logged in.
    if (c.session_id) session.session_id = c.session_id;
    CBindCardDlg dialog(session, WinInetFactory());
    FoundBox box;
    bool dialog_alive_after_box = false;
    UserScript user({
        [&] {
          Type(dialog.hwnd(), IDC_BIND_CARD_NUMBER, L"1000000001");
          Type(dialog.hwnd(), IDC_BIND_CARD_PASSWORD, L"1111");
          Click(dialog.hwnd(), IDC_BIND_BUTTON);
        },
        [&] { box = FindMessageBox(L"ZEVA 提示 "); },
        [&] { Screenshot(c.shot); },
        [&] {
          // Dismissed with IDOK only if found, so a missing box does not stall the script.
          if (box.hwnd) ::PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
        },
        [&] { dialog_alive_after_box = ::IsWindowVisible(dialog.hwnd()) != FALSE; },
        [&] { Click(dialog.hwnd(), IDC_BIND_CLOSE); },
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << c.what;
    ASSERT_TRUE(user.finished()) << c.what;
    ASSERT_NE(box.hwnd, nullptr) << c.what;
    EXPECT_EQ(box.text, c.message) << c.what;
    EXPECT_TRUE(dialog_alive_after_box) << c.what;
    // These answers go to a message box, leaving the status line empty.
    EXPECT_EQ(dialog.status_text(), u"") << c.what;
  }
}

TEST_F(PopupDialogs, BoundCardEndsWithOkAndTheTrimmedNumber) {
  LogInAs("demo", "demo1234");
  // Before binding, the paid channel answers -4 for this login.
  ASSERT_EQ(PaidCheck(), "-4");
  CBindCardDlg dialog(session_, WinInetFactory());
  UserScript user({
      [&] {
        // The spaces around the number are trimmed before binding.
        Type(dialog.hwnd(), IDC_BIND_CARD_NUMBER, L"  2000000002 ");
        Type(dialog.hwnd(), IDC_BIND_CARD_PASSWORD, L"2222");
        Click(dialog.hwnd(), IDC_BIND_BUTTON);
      },
  });
  // A successful bind ends the dialog by itself with IDOK, unlike Enter after a failure.
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.card_number(), u"2000000002");
  EXPECT_EQ(PaidCheck(), "1") << "the premium package is bound to the account";
  // The service's control log shows the bind request with the trimmed number and the password as
  // query values.
  EXPECT_NE(Fetch("/control/log").find("cardid=2000000002&cardpwd=2222&uuid="), std::string::npos);
}

// ---- Update prompt ----

TEST_F(PopupDialogs, UpdatePromptLooksAndEndsAsItShould) {
  struct Case {
    const char* what;
    // Each case's action on the dialog and the result DoModal must return for it.
    std::function<void(HWND)> act;
    INT_PTR result;
  } cases[] = {
      {"Enter", [](HWND d) { PostKey(::GetDlgItem(d, IDOK), VK_RETURN); }, IDOK},
      {"confirm", [](HWND d) { Click(d, IDOK); }, IDOK},
      {"decline", [](HWND d) { Click(d, IDCANCEL); }, IDCANCEL},
      {"close button", [](HWND d) { Click(d, IDC_UPDATE_CLOSE); }, IDCANCEL},
      {"Escape", [](HWND d) { PostKey(::GetDlgItem(d, IDOK), VK_ESCAPE); }, IDCANCEL},
  };
  // Only the first case is photographed.
  bool first = true;
  for (const Case& c : cases) {
    CUpdateTipDlg dialog;
    RECT window{}, close{};
    std::wstring found, question;
    UserScript user({
        [&] {
          window = dialog.WindowRect();
          close = ChildRect(dialog.hwnd(), IDC_UPDATE_CLOSE);
          found = Item(dialog.hwnd(), IDC_UPDATE_FOUND);
          question = Item(dialog.hwnd(), IDC_UPDATE_QUESTION);
        },
        [&] {
          if (first) Screenshot("update-prompt");
        },
        [&] { c.act(dialog.hwnd()); },
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.what;
    ASSERT_TRUE(user.finished()) << c.what;
    first = false;
    // The window's outer size, not its client area.
    EXPECT_EQ(window.right - window.left, 302);
    EXPECT_EQ(window.bottom - window.top, 102);
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Horizontal centre within one pixel of the work area's centre, the slack covering integer
    // halving.
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1) << "centred";
    EXPECT_EQ(close.left, 275);
    EXPECT_EQ(close.top, 2);
    EXPECT_EQ(found, L"ZEVA 클라이언트 신버전을 발견하였습니다. ");
    EXPECT_EQ(question, L"바로 업그레이드 하시겠습니까? ");
  }
}

}  // namespace
}  // namespace zeva::testing
