// The play dispatch as the main window runs it: real login and card binding
// dialogs, real message boxes, WinInet to a zeva-demo-service of the test's
// own. Each path is walked as a user would, and checked in the service's
// request log and the session.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "client/config.h"
#include "client/play_dispatch_dialogs.h"
#include "client/session_start.h"
#include "client/text_cipher.h"
#include "framework/inet.h"
#include "resources/zeva_popup_ids.h"
#include "tests/win/demo_service_fixture.h"
#include "tests/win/user_script.h"

namespace zeva::testing {
namespace {

// Each test starts with a session already authorised against the test's service, with the
// enciphered ServerUrl written as the client's start-up expects it.
class PlayDispatchWin : public DemoServiceFixture {
 protected:
  void SetUp() override {
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    session_.program_directory = ProgramDirectory();
    WriteConfigValue(session_.program_directory, kConfigSection, u"ServerUrl",
                     EncipherText(AsciiToText(url_ + "/tv")), kConfigFile);
    // AuthorizeSession must return 1, or no dispatch path can be walked.
    ASSERT_EQ(AuthorizeSession(session_, WinInetFactory(), ::GetTickCount()), 1);
  }

  // A paid channel record whose stream address is served by the test's own service, under
  // /live/<id>.mjpg.
  ChannelEntry Paid(const char16_t* id) {
    ChannelEntry entry;
    entry.id = id;
    entry.name = u"유료 채널";
    entry.vip = u"1";
    entry.stream_address = AsciiToText(url_ + "/live/") + id + u".mjpg";
    return entry;
  }
  // Null is passed as the parent window. The play callback records the stream address current at
  // the moment of playing, so played_ lists every channel that reached playback, in order.
  void Dispatch(const ChannelEntry* channel) {
    RunPlayDispatch(nullptr, channel, session_,
                    [this] { played_.push_back(session_.stream_address); });
  }
  // The service's request log, for one action: the queries in order.
  std::vector<std::string> Queries(const std::string& action) {
    std::vector<std::string> out;
    const std::string log = Fetch("/control/log");
    size_t at = 0;
    const std::string path = "\"path\":\"/tv/" + action + "\"";
    while ((at = log.find(path, at)) != std::string::npos) {
      // The query is taken from the first "query" field after the matching path, so each log entry
      // is assumed to list its path before its query.
      const size_t q = log.find("\"query\":\"", at) + 9;
      out.push_back(log.substr(q, log.find('"', q) - q));
      at = q;
    }
    return out;
  }
  // A user step: fill a dialog found by one of its fields and press Enter.
  static UserScript::Step Fill(int first, const wchar_t* a, int second, const wchar_t* b) {
    // The values are captured by copy because the step runs later, from the user script, while a
    // dialog is up.
    return [=] {
      HWND d = FindDialogWithItem(first);
      // If no dialog holds that field yet, the step does nothing.
      if (!d) return;
      Type(d, first, a);
      Type(d, second, b);
      PostKey(::GetDlgItem(d, second), VK_RETURN);
    };
  }
  static UserScript::Step Shot(const char* name) {
    return [=] { Screenshot(name); };
  }

  SessionState session_;
  std::vector<Text> played_;
};

TEST_F(PlayDispatchWin, LoginThenCardThenTheChannelPlays) {
  const ChannelEntry channel = Paid(u"105");  // in the basic package
  // The steps run in the order the dialogs must appear: a wrong password, the right login, a wrong
  // card password, then the right card password.
  UserScript user({
      Fill(IDC_LOGIN_USER, L"demo", IDC_LOGIN_PASSWORD, L"wrong"),
      Shot("dispatch-login-wrong-password"),
      Fill(IDC_LOGIN_USER, L" demo ", IDC_LOGIN_PASSWORD, L"demo1234"),
      Fill(IDC_BIND_CARD_NUMBER, L"1000000001", IDC_BIND_CARD_PASSWORD, L"9999"),
      Shot("dispatch-card-wrong"),
      Fill(IDC_BIND_CARD_NUMBER, L"1000000001", IDC_BIND_CARD_PASSWORD, L"1111"),
  });
  Dispatch(&channel);
  ASSERT_TRUE(user.finished()) << "the dialogs came in this order";
  EXPECT_FALSE(user.timed_out());
  EXPECT_EQ(played_, std::vector<Text>{channel.stream_address});
  EXPECT_EQ(session_.user_name, u"demo");
  EXPECT_EQ(session_.card_number, u"1000000001");
  const std::string uuid = Utf16ToUtf8(session_.session_id);
  EXPECT_EQ(Queries("login.action"),
            (std::vector<std::string>{"um=demo&pwd=wrong&uuid=" + uuid,
                                      "um=demo&pwd=demo1234&uuid=" + uuid}));
  EXPECT_EQ(Queries("bind.action").size(), 2u);
  EXPECT_EQ(Queries("tvcheck.action").size(), 3u) << "-3, then -4 after the login, then 1";
  EXPECT_EQ(ReadConfigValue(session_.program_directory, kConfigSection, u"Username", kConfigFile),
            u"demo");
}

TEST_F(PlayDispatchWin, BoundCardWithoutTheChannelsPackageIsReported) {
  // The test logs in through the service directly, so the dispatch skips the login dialog and goes
  // straight to card binding.
  ASSERT_NE(Fetch("/tv/login.action?um=demo&pwd=demo1234&uuid=" + Utf16ToUtf8(session_.session_id))
                .find("<Result>1</Result>"),
            std::string::npos);
  session_.user_name = u"demo";
  const ChannelEntry channel = Paid(u"304");  // premium only
  FoundBox box;
  UserScript user({
      Fill(IDC_BIND_CARD_NUMBER, L"1000000001", IDC_BIND_CARD_PASSWORD, L"1111"),
      [&] { box = FindMessageBox(L"play_dispatch_win_test"); },
      Shot("dispatch-not-registered"),
      [&] {
        if (box.hwnd) ::PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
      },
  });
  Dispatch(&channel);
  ASSERT_TRUE(user.finished());
  ASSERT_NE(box.hwnd, nullptr) << "the message names the application in its caption";
  // Binding succeeds, but the premium-only channel 304 is still refused with this message, and
  // nothing plays.
  EXPECT_EQ(box.text, L"이 상품은 아직 등록되지 않았습니다. 카드번호를 입력해 등록하세요. ");
  EXPECT_TRUE(played_.empty());
  EXPECT_EQ(session_.card_number, u"1000000001");
}

TEST_F(PlayDispatchWin, RefusalsStopSilentlyAndTheServiceDownIsReported) {
  struct Case {
    const char* what;
    const char16_t* id;
    bool break_session;  // an identifier the service does not know
    bool service_down;
    const wchar_t* message;  // nullptr: nothing is shown
  } cases[] = {
      {"unknown channel", u"999", false, false, nullptr},
      {"unknown session", u"105", true, false, nullptr},
      {"service down", u"105", false, true, L"서버 접속 오류! "},
  };
  for (const Case& c : cases) {
    // The session is restored after each case, so a broken identifier or address does not leak
    // into the next case.
    SessionState kept = session_;
    if (c.break_session) session_.session_id = u"0000000000000000000000000000dead";
    // Nothing listens on port 1 of the local host, so every request fails to connect.
    if (c.service_down) session_.server_address = u"http://127.0.0.1:1/tv";
    const ChannelEntry channel = Paid(c.id);
    FoundBox box;
    HWND dialog = nullptr;
    UserScript user({
        [&] {
          box = FindMessageBox(L"ZEVA  알림글");
          // Refusals must open neither the login dialog nor the card dialog, so whichever one is
          // found is kept for the check below.
          dialog = FindDialogWithItem(IDC_LOGIN_USER) ? FindDialogWithItem(IDC_LOGIN_USER)
                                                      : FindDialogWithItem(IDC_BIND_CARD_NUMBER);
        },
        [&] {
          if (c.message) Shot("dispatch-server-error")();
        },
        [&] {
          if (box.hwnd) ::PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
        },
    });
    Dispatch(&channel);
    // The dispatch returns at once when nothing is shown: let the script end.
    for (int i = 0; i < 100 && !user.finished(); ++i) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
      ::Sleep(20);
    }
    EXPECT_EQ(dialog, nullptr) << c.what;
    EXPECT_TRUE(played_.empty()) << c.what;
    if (c.message) {
      ASSERT_NE(box.hwnd, nullptr) << c.what;
      EXPECT_EQ(box.text, c.message) << c.what;
    } else {
      EXPECT_EQ(box.hwnd, nullptr) << c.what;
    }
    session_ = kept;
  }
}

TEST_F(PlayDispatchWin, FreeChannelsPlayWithoutAskingTheService) {
  // A vip value of "0" makes a channel free even when its name contains VIP or is long enough to
  // be shortened.
  ChannelEntry named_vip = Paid(u"101");
  named_vip.name = u"한빛 뉴스 VIP";
  named_vip.vip = u"0";
  ChannelEntry long_name = Paid(u"104");
  long_name.name = u"세계 소식과 오늘의 날씨 종합 채널";
  long_name.vip = u"0";
  Dispatch(&named_vip);
  Dispatch(&long_name);
  EXPECT_EQ(played_, (std::vector<Text>{named_vip.stream_address, long_name.stream_address}));
  // Free channels must play without any access check reaching the service.
  EXPECT_TRUE(Queries("tvcheck.action").empty());
}

}  // namespace
}  // namespace zeva::testing
