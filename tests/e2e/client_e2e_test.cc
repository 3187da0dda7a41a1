// ZEVA.exe end to end under Wine: a program directory laid out in a
// temporary folder for a demo service of the test's own, the client started
// there and worked through the driver as a user would; the service's request
// log and the screen are checked afterwards.
#include <winsock2.h>
// winsock2.h comes before windows.h, which would bring the older winsock.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/config.h"
#include "client/text_cipher.h"
#include "tests/e2e/driver/client_driver.h"
#include "tests/win/demo_service_fixture.h"
#include "tests/win/local_http_server.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using namespace zeva::driver;

bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class ClientE2E : public testing::DemoServiceFixture {
 protected:
  void SetUp() override {
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    program_ = std::wstring(WinView(ProgramDirectory()));
    const Text dir = ProgramDirectory();
    const Text url = AsciiToText(url_);
    const struct {
      const char16_t* key;
      Text value;
    } config[] = {
        {u"ServerUrl", EncipherText(url + u"/tv")},
        {u"TvProgram", u"program.action?type=3"},
        {u"CommitServerAddress", url + u"/tv/statics.action?type=3"},
        {u"HomePage", url + u"/web/home.html"},
        {u"FeedBack", url + u"/web/feedback.html"},
        {u"UpdateServerListURL", url + u"/updates/serverlist.txt"},
    };
    for (const auto& entry : config) {
      WriteConfigValue(dir, kConfigSection, entry.key, entry.value, kConfigFile);
    }
    WriteConfigValue(dir, kVersionSection, u"softwareversion", u"1.5.0.2", kUpdateFile);
    WriteConfigValue(dir, kVersionSection, u"updateinfo", url + u"/tv/version.action", kUpdateFile);
    const fs::path resources = ToWine(ZEVA_SOURCE_DIR) + L"\\resources";
    fs::copy(resources / L"skin", fs::path(program_) / L"skin", fs::copy_options::recursive);
    fs::copy_file(resources / L"logo.html", fs::path(program_) / L"logo.html");
    fs::copy_file(resources / L"logo.png", fs::path(program_) / L"logo.png");
  }

  void TearDown() override {
    for (PROCESS_INFORMATION& p : processes_) {
      if (::WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) {
        if (HWND main = FindMainWindow(p.dwProcessId)) ::PostMessageW(main, WM_CLOSE, 0, 0);
        if (::WaitForSingleObject(p.hProcess, 10000) == WAIT_TIMEOUT) {
          ::TerminateProcess(p.hProcess, 9);
          ::WaitForSingleObject(p.hProcess, 10000);
        }
      }
      ::CloseHandle(p.hThread);
      ::CloseHandle(p.hProcess);
    }
    DemoServiceFixture::TearDown();
  }

  // Copies `exe` into the program directory as ZEVA.exe (once), with the
  // player's DLLs but `missing_dll`, and starts it there, with `environment`
  // ("NAME=value") added to this process's.
  PROCESS_INFORMATION Start(const char* exe = ZEVA_EXE_PATH, const std::wstring& environment = L"",
                            const wchar_t* missing_dll = L"") {
    const fs::path target = fs::path(program_) / L"ZEVA.exe";
    if (!fs::exists(target)) {
      fs::copy_file(ToWine(exe), target);
      // The player's FFmpeg DLLs lie beside the program, as installed.
      for (const auto& entry : fs::directory_iterator(fs::path(ToWine(exe)).parent_path())) {
        if (entry.path().extension() == L".dll" && entry.path().filename() != missing_dll) {
          fs::copy_file(entry.path(), fs::path(program_) / entry.path().filename(),
                        fs::copy_options::skip_existing);
        }
      }
    }
    std::wstring line = L"\"" + target.wstring() + L"\"";
    std::vector<wchar_t> block;
    if (!environment.empty()) {
      wchar_t* current = ::GetEnvironmentStringsW();
      for (const wchar_t* p = current; *p; p += wcslen(p) + 1)
        block.insert(block.end(), p, p + wcslen(p) + 1);
      ::FreeEnvironmentStringsW(current);
      block.insert(block.end(), environment.begin(), environment.end());
      block.push_back(L'\0');
      block.push_back(L'\0');
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    EXPECT_TRUE(::CreateProcessW(target.c_str(), line.data(), nullptr, nullptr, FALSE,
                                 environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT,
                                 environment.empty() ? nullptr : block.data(), program_.c_str(),
                                 &startup, &process));
    if (process.hProcess) processes_.push_back(process);
    return process;
  }

  // The main window with its tree filled.
  HWND StartAndWaitForTree(PROCESS_INFORMATION* process = nullptr, const char* exe = ZEVA_EXE_PATH,
                           const std::wstring& environment = L"",
                           const wchar_t* missing_dll = L"") {
    const PROCESS_INFORMATION p = Start(exe, environment, missing_dll);
    if (process) *process = p;
    HWND main = WaitForMainWindow(p.dwProcessId, 30000);
    EXPECT_NE(main, nullptr) << "no main window";
    if (!main) return nullptr;
    EXPECT_TRUE(WaitFor([&] { return ItemCount(main) == 46; }, 20000)) << ItemCount(main);
    return main;
  }

  std::vector<std::string> LoggedPaths() {
    std::vector<std::string> paths;
    const std::string log = Fetch("/control/log");
    for (size_t at = 0; (at = log.find("\"path\":\"", at)) != std::string::npos;) {
      at += 8;
      const size_t end = log.find('"', at);
      paths.push_back(log.substr(at, end - at));
      at = end;
    }
    return paths;
  }
  int Count(const std::string& path) {
    const auto paths = LoggedPaths();
    return int(std::count(paths.begin(), paths.end(), path));
  }

  // Whether the screen shows the colour of a channel's test card (640 x 360,
  // fitted to the control's width) left of its digits, within `ms`.
  bool CardShows(HWND control, COLORREF colour, DWORD ms) {
    RECT client{};
    ::GetClientRect(control, &client);
    const int picture_height = client.right * 360 / 640;
    const int y = (client.bottom - picture_height) / 2 + picture_height * 200 / 360;
    COLORREF seen = 0;
    const bool shown =
        WaitFor([&] { return Near(seen = ScreenPixel(control, 12, y), colour, 28); }, ms);
    if (!shown) ADD_FAILURE() << "seen " << std::hex << seen;
    return shown;
  }

  std::wstring program_;
  std::vector<PROCESS_INFORMATION> processes_;
};

TEST_F(ClientE2E, StartUpAuthorisesThenFillsTheTreeFromTheCatalogue) {
  HWND main = StartAndWaitForTree();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(GroupCount(main), 8);
  const auto paths = LoggedPaths();
  const auto auth = std::find(paths.begin(), paths.end(), "/tv/auth.action");
  const auto catalogue = std::find(paths.begin(), paths.end(), "/tv/program.action");
  ASSERT_NE(auth, paths.end());
  ASSERT_NE(catalogue, paths.end());
  EXPECT_LT(auth, catalogue) << "authorisation comes first";
  EXPECT_TRUE(fs::exists(fs::path(program_) / L"tvchannel.xml"));
  wchar_t title[64] = {};
  ::GetWindowTextW(main, title, 64);
  EXPECT_STREQ(title, L"Brimel 2011");
}

TEST_F(ClientE2E, DoubleClickOnAFreeChannelPlaysItsLiveCard) {
  HWND main = StartAndWaitForTree();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(DoubleClickChannel(main, 0, 0));  // 한빛 뉴스, channel 101, colour #1f4e9c
  HWND control = PlayerControl(main);
  ASSERT_NE(control, nullptr);
  EXPECT_TRUE(CardShows(control, RGB(0x1f, 0x4e, 0x9c), 20000));
  EXPECT_EQ(Count("/live/101.mjpg"), 1);
}

// The viewer's keys through the program's own message loop: F11 and Escape
// for full screen, the wheel over the picture for the volume (kept in
// config.ini), Page Down for the next channel.
TEST_F(ClientE2E, ViewerKeysWorkInTheRunningProgram) {
  HWND main = StartAndWaitForTree();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(DoubleClickChannel(main, 0, 0));  // 한빛 뉴스, colour #1f4e9c
  ASSERT_TRUE(WaitFor([&] { return Count("/live/101.mjpg") == 1; }, 20000));
  HWND tree = Tree(main);
  HWND control = PlayerControl(main);
  ASSERT_NE(control, nullptr);
  RECT window{}, control_rect{};
  ::GetWindowRect(main, &window);
  ::GetWindowRect(control, &control_rect);

  ASSERT_TRUE(PressKey(tree, VK_F11));
  ASSERT_TRUE(WaitFor([&] { return ::GetAncestor(control, GA_ROOT) != main; }, 10000));
  HWND full = ::GetAncestor(control, GA_ROOT);
  RECT full_rect{};
  ::GetWindowRect(full, &full_rect);
  EXPECT_EQ(full_rect.right - full_rect.left, ::GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(full_rect.bottom - full_rect.top, ::GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(::GetWindowLongW(full, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // The card fills the screen's width.
  EXPECT_TRUE(CardShows(control, RGB(0x1f, 0x4e, 0x9c), 10000));

  ASSERT_TRUE(PressKey(control, VK_ESCAPE));
  ASSERT_TRUE(WaitFor([&] { return ::GetAncestor(control, GA_ROOT) == main; }, 10000));
  RECT window_after{}, control_after{};
  ::GetWindowRect(main, &window_after);
  ::GetWindowRect(control, &control_after);
  EXPECT_TRUE(::EqualRect(&window, &window_after));
  EXPECT_TRUE(::EqualRect(&control_rect, &control_after));
  // Gone a moment after the player has left it.
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(full); }, 5000));

  const Text dir = ProgramDirectory();
  ASSERT_TRUE(TurnWheel(tree, control, -2));
  EXPECT_TRUE(
      WaitFor([&] { return ReadConfigValue(dir, kConfigSection, u"Volume", kConfigFile) == u"90"; },
              10000));
  ASSERT_TRUE(TurnWheel(tree, tree, -2));
  ::Sleep(300);
  EXPECT_EQ(ReadConfigValue(dir, kConfigSection, u"Volume", kConfigFile), u"90")
      << "the wheel over the list changes nothing";

  ASSERT_TRUE(PressKey(tree, VK_NEXT));
  EXPECT_TRUE(WaitFor([&] { return Count("/live/102.mjpg") == 1; }, 20000));
}

// Live television: a double-click on a live HLS channel, then on an MPEG-TS
// one, each gives a moving picture (and, run by live_tv_e2e.sh beside a
// PulseAudio null sink, the channel's tone).
TEST_F(ClientE2E, LiveChannelsPlayMovingPictures) {
  HWND main = StartAndWaitForTree();
  ASSERT_NE(main, nullptr);
  HWND control = PlayerControl(main);
  ASSERT_NE(control, nullptr);
  RECT client{};
  ::GetClientRect(control, &client);
  // A row of points across the middle of the picture.
  auto sample = [&] {
    std::vector<COLORREF> points;
    for (int x = 10; x < client.right - 10; x += 24) {
      points.push_back(ScreenPixel(control, x, client.bottom / 2));
    }
    return points;
  };
  auto not_black = [](const std::vector<COLORREF>& points) {
    return std::count_if(points.begin(), points.end(), [](COLORREF c) {
             return GetRValue(c) + GetGValue(c) + GetBValue(c) > 60;
           }) > int(points.size()) / 2;
  };
  const struct {
    int group;
    const char* path;
  } channels[] = {
      {6, "/live/710.m3u8"},  // 한빛 라이브, 300 Hz
      {7, "/live/850.ts"},    // 바다 라이브, 700 Hz
  };
  for (const auto& channel : channels) {
    SCOPED_TRACE(channel.path);
    ASSERT_TRUE(DoubleClickChannel(main, channel.group, 0));
    // The channel's own picture, not the one before it still on the screen:
    // asked for, and playing.
    ASSERT_TRUE(WaitFor([&] { return Count(channel.path) >= 1; }, 20000)) << "never asked for";
    ASSERT_TRUE(WaitFor([&] { return PlayerStatus(control).empty(); }, 20000)) << "not playing";
    std::vector<COLORREF> first;
    ASSERT_TRUE(WaitFor([&] { return not_black(first = sample()); }, 20000))
        << "no picture on the screen";
    EXPECT_TRUE(WaitFor([&] { return sample() != first; }, 5000)) << "the picture does not move";
    // Played a while, for the tone to be heard.
    ::Sleep(std::stoi(std::getenv("ZEVA_LIVE_SECONDS") ? std::getenv("ZEVA_LIVE_SECONDS") : "1") *
            1000);
  }
}

// The channel that played last comes back at the next start, selected; a
// free one plays again, unless the program ended while it played.
TEST_F(ClientE2E, TheLastChannelComesBackUnlessItEndedTheProgram) {
  PROCESS_INFORMATION run{};
  HWND main = StartAndWaitForTree(&run);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(DoubleClickChannel(main, 0, 1));  // 누리 24 뉴스
  ASSERT_TRUE(WaitFor([&] { return Count("/live/102.mjpg") == 1; }, 20000));
  // The program dies while the channel plays.
  ::TerminateProcess(run.hProcess, 9);
  ASSERT_EQ(::WaitForSingleObject(run.hProcess, 10000), WAIT_OBJECT_0);

  main = StartAndWaitForTree(&run);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(
      WaitFor([&] { return TreeView_GetSelection(Tree(main)) == Channel(main, 0, 1); }, 10000))
      << "selected";
  ::Sleep(1000);
  EXPECT_EQ(Count("/live/102.mjpg"), 1) << "not played at the start after it ended the program";
  // This time the program ends normally.
  ::PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_EQ(::WaitForSingleObject(run.hProcess, 10000), WAIT_OBJECT_0);

  main = StartAndWaitForTree(&run);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(WaitFor([&] { return Count("/live/102.mjpg") == 2; }, 20000)) << "played again";
  EXPECT_EQ(TreeView_GetSelection(Tree(main)), Channel(main, 0, 1));
}

// A half-finished update can leave a DLL of the player missing: the client
// starts and fills its tree, the test cards still play, and a live channel
// says that the player cannot play it.
TEST_F(ClientE2E, WithoutAPlayerLibraryTheClientRunsAndSaysSo) {
  HWND main = StartAndWaitForTree(nullptr, ZEVA_EXE_PATH, L"", L"avformat-59.dll");
  ASSERT_NE(main, nullptr);
  HWND control = PlayerControl(main);
  auto text = [&] { return PlayerStatus(control); };
  ASSERT_TRUE(DoubleClickChannel(main, 6, 0));  // 한빛 라이브, HLS
  EXPECT_TRUE(WaitFor(
      [&] { return text() == L"The player's libraries are missing or damaged; reinstall ZEVA."; },
      10000))
      << text().size();
  EXPECT_EQ(Count("/live/710.m3u8"), 0);
  ASSERT_TRUE(DoubleClickChannel(main, 0, 0));  // 한빛 뉴스, the MJPEG card
  EXPECT_TRUE(WaitFor([&] { return text().empty() && Count("/live/101.mjpg") == 1; }, 10000));
}

TEST_F(ClientE2E, HidingAndShowingTheListMovesThePlayerEdge) {
  HWND main = StartAndWaitForTree();
  ASSERT_NE(main, nullptr);
  HWND player = PlayerWindow(main);
  ASSERT_EQ(ClientWidth(main), 794);
  EXPECT_EQ(ClientWidth(player), 575);
  ASSERT_TRUE(ClickButton(main, kHideListId));
  EXPECT_TRUE(WaitFor([&] { return ClientWidth(player) == 577; }, 5000)) << ClientWidth(player);
  EXPECT_EQ(WindowWidth(main), 800 - 208);
  EXPECT_FALSE(::IsWindowVisible(Tree(main)));
  ASSERT_TRUE(ClickButton(main, kShowListId));
  EXPECT_TRUE(WaitFor([&] { return ClientWidth(player) == 575; }, 5000)) << ClientWidth(player);
  EXPECT_EQ(WindowWidth(main), 800);
  EXPECT_TRUE(::IsWindowVisible(Tree(main)));
}

TEST_F(ClientE2E, SecondStartBringsTheFirstWindowBackAndShowsNothing) {
  PROCESS_INFORMATION first{};
  HWND main = StartAndWaitForTree(&first);
  ASSERT_NE(main, nullptr);
  ::ShowWindowAsync(main, SW_MINIMIZE);
  ASSERT_TRUE(WaitFor([&] { return ::IsIconic(main) != FALSE; }, 5000));
  const int auth_before = Count("/tv/auth.action");

  const PROCESS_INFORMATION second = Start();
  ASSERT_NE(second.hProcess, nullptr);
  EXPECT_EQ(::WaitForSingleObject(second.hProcess, 20000), WAIT_OBJECT_0) << "the second copy ends";
  EXPECT_TRUE(WaitFor([&] { return !::IsIconic(main); }, 5000)) << "the first window is restored";
  EXPECT_EQ(FindMainWindow(second.dwProcessId), nullptr);
  EXPECT_EQ(Count("/tv/auth.action"), auth_before) << "the second copy made no session";
  EXPECT_EQ(::WaitForSingleObject(first.hProcess, 0), WAIT_TIMEOUT) << "the first copy runs on";
}

TEST_F(ClientE2E, ExitInTheTrayMenuEndsTheProgram) {
  PROCESS_INFORMATION process{};
  HWND main = StartAndWaitForTree(&process);
  ASSERT_NE(main, nullptr);
  // The menu may take the keys only once its loop runs: a try that leaves the
  // menu open is closed with Escape and made again.
  bool ended = false;
  for (int attempt = 0; attempt < 3 && !ended; ++attempt) {
    ASSERT_TRUE(OpenTrayMenu(main));
    ASSERT_TRUE(WaitFor([&] { return FindMenuWindow(process.dwProcessId) != nullptr; }, 10000))
        << "no tray menu";
    ::Sleep(300);
    ChooseLastMenuItem(main);
    ended = ::WaitForSingleObject(process.hProcess, 5000) == WAIT_OBJECT_0;
    if (!ended && FindMenuWindow(process.dwProcessId)) {
      ::PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1);
      WaitFor([&] { return FindMenuWindow(process.dwProcessId) == nullptr; }, 3000);
    }
  }
  EXPECT_TRUE(ended) << "exit in the tray menu did not end the client";
}

TEST_F(ClientE2E, HeartbeatGoesOutWhenTheTimerFires) {
  // The copy built with test hooks takes a shorter period from its environment.
  HWND main = StartAndWaitForTree(nullptr, ZEVA_TESTHOOKS_EXE_PATH, L"ZEVA_TEST_HEARTBEAT_MS=1500");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(WaitFor([&] { return Count("/tv/pulse.action") >= 1; }, 20000));
  const std::string log = Fetch("/control/log");
  const size_t pulse = log.find("/tv/pulse.action");
  ASSERT_NE(pulse, std::string::npos);
  const size_t query = log.find("uuid=", pulse);
  ASSERT_NE(query, std::string::npos);
  EXPECT_NE(log[query + 5], '&') << "the heartbeat carries the session";
}

// The longest a window took to answer a message, sent one after another
// for `ms`.
DWORD LongestUnanswered(HWND window, DWORD ms) {
  DWORD longest = 0;
  for (const ULONGLONG end = ::GetTickCount64() + ms; ::GetTickCount64() < end;) {
    const ULONGLONG sent = ::GetTickCount64();
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
    longest = std::max(longest, DWORD(::GetTickCount64() - sent));
    ::Sleep(50);
  }
  return longest;
}

// A service that accepts the connection and never answers: the client's
// requests end at their limits, its window comes up and answers, the
// catalogue of the earlier run is kept.
class SilentServiceE2E : public ClientE2E {
 protected:
  void PointAtSilentService() {
    testing::HttpAnswer silent{200, "<Result>1</Result>"};
    silent.silent_ms = 600000;
    for (const char* path : {"/tv/auth.action", "/tv/program.action", "/tv/pulse.action"}) {
      silent_.Route(path, silent);
    }
    silent_.Start();
    WriteConfigValue(
        ProgramDirectory(), kConfigSection, u"ServerUrl",
        EncipherText(AsciiToText("http://127.0.0.1:" + std::to_string(silent_.port()) + "/tv")),
        kConfigFile);
    std::ofstream(fs::path(program_) / L"tvchannel.xml", std::ios::binary)
        << "<tv><groups><group name=\"earlier\"><channel id=\"1\"><name>kept</name><vip>0</vip>"
           "</channel></group></groups></tv>";
  }
  void TearDown() override {
    ClientE2E::TearDown();
    silent_.Stop();
  }
  testing::LocalHttpServer silent_;
};

TEST_F(SilentServiceE2E, WithTheShippedLimitsTheWindowComesUpAndAnswers) {
  PointAtSilentService();
  const ULONGLONG start = ::GetTickCount64();
  const PROCESS_INFORMATION p = Start();
  HWND main = WaitForMainWindow(p.dwProcessId, 90000);
  ASSERT_NE(main, nullptr);
  const ULONGLONG to_window = ::GetTickCount64() - start;
  // While it initialises, authorization and catalogue wait 20 s each (the
  // receive limit) for an answer that never comes.
  const DWORD initialising = LongestUnanswered(main, 1);
  EXPECT_LT(initialising, 50000u);
  const DWORD longest = LongestUnanswered(main, 5000);
  EXPECT_LT(longest, 2000u);
  EXPECT_TRUE(WaitFor([&] { return ItemCount(main) >= 1; }, 20000)) << "the earlier catalogue";
  std::printf(
      "silent service, shipped limits: main window after %llu ms, its initialisation "
      "unanswered for %lu ms, then unanswered at most %lu ms\n",
      to_window, initialising, longest);
}

TEST_F(SilentServiceE2E, TheHeartbeatHoldsTheWindowNoLongerThanItsLimit) {
  PointAtSilentService();
  const ULONGLONG start = ::GetTickCount64();
  const PROCESS_INFORMATION p =
      Start(ZEVA_TESTHOOKS_EXE_PATH,
            std::wstring(L"ZEVA_TEST_TRANSFER_LIMITS_MS=2000,2000,1500,3000,3000,1024") + L'\0' +
                L"ZEVA_TEST_HEARTBEAT_MS=2000");
  HWND main = WaitForMainWindow(p.dwProcessId, 30000);
  ASSERT_NE(main, nullptr);
  const ULONGLONG to_window = ::GetTickCount64() - start;
  EXPECT_LT(to_window, 15000u);
  EXPECT_LT(LongestUnanswered(main, 1), 12000u);  // authorization and catalogue, 1.5 s and up
  // Heartbeats go out every 2 s and each waits 1.5 s for its answer.
  const DWORD longest = LongestUnanswered(main, 10000);
  EXPECT_GE(longest, 1000u) << "no heartbeat waited";
  // Wine sends a request once more when its connection stayed silent.
  EXPECT_LT(longest, 4500u);
  std::printf(
      "silent service, test limits: main window after %llu ms, then unanswered at most "
      "%lu ms\n",
      to_window, longest);
}

}  // namespace
}  // namespace zeva
