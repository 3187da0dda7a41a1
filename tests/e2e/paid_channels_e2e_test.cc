// ZEVA.exe end to end under Wine for the paid paths of a play request: the
// client in a program directory of its own, a demo service of the test's own,
// the tree worked through the driver and the login and card dialogs filled in
// as a user would; the service's request log, "config.ini" and the messages
// on screen are checked.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "client/channel_catalogue_writer.h"
#include "client/config.h"
#include "client/text_cipher.h"
#include "resources/zeva_popup_ids.h"
#include "tests/e2e/driver/client_driver.h"
#include "tests/win/demo_service_fixture.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using namespace zeva::driver;

// A visible top-level window of `pid`: a dialog with child `id`, or (id 0) a
// message box with that caption.
HWND FindWindowOf(DWORD pid, int id, const wchar_t* caption = nullptr) {
  // Walks the top-level windows in Z order and returns the first visible one of the process that
  // matches. With an id, a window matches only by having a child with that id, and its caption is
  // never read. With id 0, it matches only by an exact caption, so a null caption matches nothing.
  // Returns nullptr when nothing matches.
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    if (owner != pid || !::IsWindowVisible(w)) continue;
    if (id && ::GetDlgItem(w, id)) return w;
    wchar_t text[128] = {};
    ::GetWindowTextW(w, text, 128);
    if (!id && caption && std::wstring(text) == caption) return w;
  }
  return nullptr;
}

// Joins the text of every child whose class is "Static" (compared without case), in child order
// and with no separator. Each text is cut at 511 characters, and a Static child with empty text
// adds nothing, so the tests compare the whole joined string.
std::wstring StaticTexts(HWND box) {
  std::wstring all;
  for (HWND c = ::GetWindow(box, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32] = {}, text[512] = {};
    ::GetClassNameW(c, cls, 32);
    if (_wcsicmp(cls, L"Static") != 0) continue;
    ::GetWindowTextW(c, text, 512);
    all += text;
  }
  return all;
}

// Each test gets a program directory from the demo service fixture, pointed at this fixture's own
// service. The client is started there, and TearDown ends it if it still runs.
class PaidChannelsE2E : public testing::DemoServiceFixture {
 protected:
  void SetUp() override {
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    // program_ holds the Windows form of the directory, for starting the process and copying
    // files; the Text form goes to the config writes.
    program_ = std::wstring(WinView(ProgramDirectory()));
    const Text dir = ProgramDirectory();
    const Text url = AsciiToText(url_);
    // ServerUrl is stored enciphered and the other addresses in plain text. All of them point at
    // this fixture's service, so the client's catalogue, login, check and stream requests land in
    // its request log.
    WriteConfigValue(dir, kConfigSection, u"ServerUrl", EncipherText(url + u"/tv"), kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"TvProgram", u"program.action?type=3", kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"CommitServerAddress",
                     url + u"/tv/statics.action?type=3", kConfigFile);
    WriteConfigValue(dir, kVersionSection, u"softwareversion", u"1.5.0.2", kUpdateFile);
    WriteConfigValue(dir, kVersionSection, u"updateinfo", url + u"/tv/version.action", kUpdateFile);
    // The client runs from a directory of its own with its resources beside it. copy_file throws
    // if a target already exists, so the directory must not hold these files yet.
    const fs::path resources = ToWine(ZEVA_SOURCE_DIR) + L"\\resources";
    fs::copy(resources / L"skin", fs::path(program_) / L"skin", fs::copy_options::recursive);
    fs::copy_file(resources / L"logo.html", fs::path(program_) / L"logo.html");
    fs::copy_file(resources / L"logo.png", fs::path(program_) / L"logo.png");
    fs::copy_file(ToWine(ZEVA_EXE_PATH), fs::path(program_) / L"ZEVA.exe");
  }

  void TearDown() override {
    // A client that has already exited is only closed. One still running is terminated and waited
    // on for up to 10 seconds before the service fixture's own TearDown runs.
    if (client_.hProcess) {
      if (::WaitForSingleObject(client_.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(client_.hProcess, 9);
        ::WaitForSingleObject(client_.hProcess, 10000);
      }
      ::CloseHandle(client_.hThread);
      ::CloseHandle(client_.hProcess);
    }
    DemoServiceFixture::TearDown();
  }

  // Starts the client and waits for its filled tree.
  HWND StartClient(int items = 46) {
    // CreateProcessW may write into the command line, so it gets the string's writable buffer; the
    // working directory is the program directory.
    const std::wstring exe = program_ + L"\\ZEVA.exe";
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // EXPECT rather than ASSERT, because this helper returns a value; callers ASSERT on the window
    // it returns. The default of 46 is the number of tree items, groups and channels together,
    // that the tests leaving the catalogue unscripted expect.
    EXPECT_TRUE(::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 program_.c_str(), &startup, &client_));
    // Only a window of this process with the client's property counts, so another client on the
    // desktop is not picked up.
    HWND main = WaitForMainWindow(client_.dwProcessId, 30000);
    EXPECT_NE(main, nullptr) << "no main window";
    if (main) {
      EXPECT_TRUE(WaitFor([&] { return ItemCount(main) == items; }, 20000));
    }
    return main;
  }
  HWND WaitForDialog(int id) {
    HWND found = nullptr;
    // Polls for up to 15 seconds and gives nullptr on timeout, which the callers' ASSERT_NE turns
    // into a failure.
    WaitFor([&] { return (found = FindWindowOf(client_.dwProcessId, id)) != nullptr; }, 15000);
    return found;
  }
  HWND WaitForMessageBox(const wchar_t* caption) {
    HWND found = nullptr;
    WaitFor([&] { return (found = FindWindowOf(client_.dwProcessId, 0, caption)) != nullptr; },
            15000);
    return found;
  }
  // Types into two fields of a dialog of the client and presses Enter.
  static void Fill(HWND dialog, int first, const wchar_t* a, int second, const wchar_t* b) {
    ::SendMessageW(::GetDlgItem(dialog, first), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(a));
    ::SendMessageW(::GetDlgItem(dialog, second), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(b));
    // WM_SETTEXT is sent, so both texts are in place before the posted Enter reaches the dialog
    // through the client's queue.
    HWND field = ::GetDlgItem(dialog, second);
    ::PostMessageW(field, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageW(field, WM_KEYUP, VK_RETURN, 0xC0000001);
  }
  // Finds each `"path":"<path>"` in the service's log and takes the string after the next
  // `"query":"`. The value ends at the next quote, so for an entry with query
  // um=demo&pwd=demo1234&uuid=… the result is that whole string.
  std::vector<std::string> Queries(const std::string& path) {
    std::vector<std::string> out;
    const std::string log = Fetch("/control/log");
    const std::string key = "\"path\":\"" + path + "\"";
    for (size_t at = 0; (at = log.find(key, at)) != std::string::npos;) {
      const size_t q = log.find("\"query\":\"", at) + 9;
      out.push_back(log.substr(q, log.find('"', q) - q));
      // Searching again from the query's start means the same entry is not found twice.
      at = q;
    }
    return out;
  }
  // The log accumulates, so this is the number of requests for the path since the service started.
  size_t Count(const std::string& path) { return Queries(path).size(); }
  // The raw value as written in the config file; the caller deciphers Pwd itself.
  Text Config(TextView key) {
    return ReadConfigValue(ProgramDirectory(), kConfigSection, key, kConfigFile);
  }

  std::wstring program_;
  PROCESS_INFORMATION client_ = {};
};

// A basic channel asks first for a login and then for a card. A wrong password and a wrong card
// each cost one request and leave their dialog open.
TEST_F(PaidChannelsE2E, LoginThenCardThenThePaidChannelPlays) {
  HWND main = StartClient();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(DoubleClickChannel(main, 0, 4));  // 한빛 뉴스 플러스  VIP, channel 105 (basic)

  HWND login = WaitForDialog(IDC_LOGIN_USER);
  ASSERT_NE(login, nullptr) << "-3: the login dialog";
  Fill(login, IDC_LOGIN_USER, L"demo", IDC_LOGIN_PASSWORD, L"wrong");
  // Waiting for the request to reach the service, then 300 ms more, gives the client time to
  // handle the reply before the dialog is checked.
  ASSERT_TRUE(WaitFor([&] { return Count("/tv/login.action") == 1; }, 10000));
  ::Sleep(300);
  EXPECT_TRUE(::IsWindow(login)) << "a wrong password keeps the dialog open";
  // The padded name checks trimming: the second login query must start with the bare name.
  Fill(login, IDC_LOGIN_USER, L"  demo  ", IDC_LOGIN_PASSWORD, L"demo1234");

  HWND card = WaitForDialog(IDC_BIND_CARD_NUMBER);
  ASSERT_NE(card, nullptr) << "-4 after the login: the card dialog";
  EXPECT_FALSE(::IsWindow(login));
  Fill(card, IDC_BIND_CARD_NUMBER, L"1000000001", IDC_BIND_CARD_PASSWORD, L"9999");
  ASSERT_TRUE(WaitFor([&] { return Count("/tv/bind.action") == 1; }, 10000));
  ::Sleep(300);
  EXPECT_TRUE(::IsWindow(card)) << "a wrong card keeps the dialog open";
  Fill(card, IDC_BIND_CARD_NUMBER, L"1000000001", IDC_BIND_CARD_PASSWORD, L"1111");

  EXPECT_TRUE(WaitFor([&] { return Count("/live/105.mjpg") >= 1; }, 20000)) << "the channel plays";
  EXPECT_EQ(Count("/tv/tvcheck.action"), 3u) << "-3, -4 after the login, 1 after the binding";
  const std::vector<std::string> logins = Queries("/tv/login.action");
  ASSERT_EQ(logins.size(), 2u);
  // rfind with position 0 equal to 0 is a starts-with test; the uuid that follows varies.
  EXPECT_EQ(logins[1].rfind("um=demo&pwd=demo1234&uuid=", 0), 0u) << logins[1];
  EXPECT_EQ(Config(u"Username"), u"demo") << "the box was checked: the trimmed name";
  EXPECT_EQ(DecipherText(Config(u"Pwd")), u"demo1234");
}

// The card binds, but its package does not hold this premium channel, so a message box comes up
// and the stream is never requested.
TEST_F(PaidChannelsE2E, BoundCardOutsideTheChannelsPackageIsReported) {
  HWND main = StartClient();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(DoubleClickChannel(main, 1, 3));  // 로맨스 TV  VIP, channel 204 (premium only)
  HWND login = WaitForDialog(IDC_LOGIN_USER);
  ASSERT_NE(login, nullptr);
  Fill(login, IDC_LOGIN_USER, L"demo", IDC_LOGIN_PASSWORD, L"demo1234");
  HWND card = WaitForDialog(IDC_BIND_CARD_NUMBER);
  ASSERT_NE(card, nullptr);
  Fill(card, IDC_BIND_CARD_NUMBER, L"1000000001", IDC_BIND_CARD_PASSWORD, L"1111");
  HWND box = WaitForMessageBox(L"ZEVA");
  ASSERT_NE(box, nullptr) << "-5 after the binding: the message with the application's name";
  EXPECT_EQ(StaticTexts(box),
            L"이 상품은 아직 등록되지 않았습니다. 카드번호를 입력해 등록하세요. ");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(Count("/live/204.mjpg"), 0u);
}

TEST_F(PaidChannelsE2E, ServiceDownShowsTheConnectionError) {
  HWND main = StartClient();
  ASSERT_NE(main, nullptr);
  // The service removes its port file on the way out, so once that file is gone the double-click
  // meets no service.
  Fetch("/control/shutdown");
  // Gone once it has removed its port file.
  ASSERT_TRUE(WaitFor([&] { return !fs::exists(dir_ + L"\\port"); }, 10000));
  ASSERT_TRUE(DoubleClickChannel(main, 0, 4));
  HWND box = WaitForMessageBox(L"ZEVA  알림글");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(StaticTexts(box), L"서버 접속 오류! ");
  ::PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// One group of two free channels (price "0") gives 3 tree items. The first channel's long name
// gets a shortened label, and the second's name ends in VIP although it is free.
TEST_F(PaidChannelsE2E, ShortenedLabelAndAFreeChannelNamedVipBothPlay) {
  const Text live = AsciiToText(url_ + "/live/");
  const std::string catalogue = WriteChannelCatalogue({
      {u"뉴스",
       {{u"104", u"세계 소식과 오늘의 날씨 종합 채널", u"0", live + u"104.mjpg"},
        {u"402", u"노래방 뮤직 VIP", u"0", live + u"402.mjpg"}}},
  });
  ASSERT_TRUE(Script("program.action", catalogue));
  HWND main = StartClient(3);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(DoubleClickChannel(main, 0, 0));
  EXPECT_TRUE(WaitFor([&] { return Count("/live/104.mjpg") >= 1; }, 20000))
      << "the label was shortened with \"..\"";
  ASSERT_TRUE(DoubleClickChannel(main, 0, 1));
  EXPECT_TRUE(WaitFor([&] { return Count("/live/402.mjpg") >= 1; }, 20000))
      << "a free channel whose name ends in VIP";
  // Free channels play without any check request.
  EXPECT_EQ(Count("/tv/tvcheck.action"), 0u) << "free channels are not checked";
}

}  // namespace
}  // namespace zeva
