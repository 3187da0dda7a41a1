// Under Wine, the client's channel tree with large catalogues served by the
// demo service: the time from the start of ZEVA.exe to a filled tree for 30,
// 2 000 and 20 000 channels (30 is the yardstick); with 200 000 channels in
// 2 000 groups, how soon the window answers, the longest it then keeps a
// message waiting while the tree fills, the time to a complete tree, the
// time from the tray menu's Exit to the process gone and the peak working
// set; and where the time goes, phase by phase, with one full paint of the
// tree. A measurement, not a test: it prints its figures and fails only when
// it cannot measure. scripts/run-bench runs it, or by hand:
//
//   scripts/wine-run build/win-bench/bin/client_tree_bench.exe
#include <gtest/gtest.h>
#include <ole2.h>
#include <psapi.h>
#include <shlwapi.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/channel_catalogue_writer.h"
#include "client/channel_search_panel.h"
#include "client/channel_tree_plan.h"
#include "client/config.h"
#include "client/main_dlg.h"
#include "client/session_start.h"
#include "client/text_cipher.h"
#include "framework/inet.h"
#include "resources/zeva_ids.h"
#include "tests/e2e/driver/client_driver.h"
#include "tests/win/demo_service_fixture.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Text Number(int n) { return AsciiToText(std::to_string(n)); }

// `channels` channels in groups of at most 100, a third of them free.
std::string MakeCatalogue(int channels) {
  std::vector<CatalogueGroup> groups;
  for (int c = 0; c < channels; ++c) {
    if (c % 100 == 0) groups.push_back({u"장르 " + Number(c / 100 + 1), {}});
    groups.back().channels.push_back({Number(c + 1), u"채널 " + Number(c + 1) + u" 방송",
                                      c % 3 == 0 ? u"0" : u"1",
                                      u"http://127.0.0.1:1/live/" + Number(c + 1) + u".mjpg"});
  }
  return WriteChannelCatalogue(groups);
}

int GroupsFor(int channels) { return (channels + 99) / 100; }

class ClientTreeBench : public testing::DemoServiceFixture {
 protected:
  void SetUp() override {
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    program_ = std::wstring(WinView(ProgramDirectory()));
    const Text dir = ProgramDirectory();
    WriteConfigValue(dir, kConfigSection, u"ServerUrl", EncipherText(AsciiToText(url_) + u"/tv"),
                     kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"TvProgram", u"program.action?type=3", kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"StaticsFlag", u"TRUE", kConfigFile);
    const fs::path resources = ToWine(ZEVA_SOURCE_DIR) + L"\\resources";
    fs::copy(resources / L"skin", fs::path(program_) / L"skin", fs::copy_options::recursive);
    fs::copy_file(ToWine(ZEVA_EXE_PATH), fs::path(program_) / L"ZEVA.exe");
  }

  // One run of ZEVA.exe with `channels` channels, from CreateProcess to the
  // process gone after the tray menu's Exit. Times in milliseconds, -1 when
  // the point was never reached.
  struct Run {
    double window = -1;        // the main window answers: its initialisation is over
    double filled = -1;        // the tree holds every item
    double longest_wait = -1;  // the longest a message waited while the tree filled
    double exit = -1;          // from the Exit command to the process gone
    double peak_mb = -1;       // peak working set
  };

  // Ends with the tray menu's Exit, or with WM_CLOSE as the task list's End
  // task sends it.
  Run StartFillAndEnd(int channels, bool close = false) {
    Run run;
    const std::string catalogue = MakeCatalogue(channels);
    EXPECT_TRUE(Script("program.action", catalogue));
    const int items = channels + GroupsFor(channels);
    const std::wstring exe = program_ + L"\\ZEVA.exe";
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const auto start = Clock::now();
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          program_.c_str(), &startup, &process)) {
      return run;
    }
    HWND main = nullptr;
    const auto give_up = start + std::chrono::seconds(120);
    while (!main && Clock::now() < give_up) {
      main = driver::FindMainWindow(process.dwProcessId);
      if (!main) ::Sleep(2);
    }
    // Every few milliseconds a message the window must answer; each answer's
    // wait is recorded until the tree is complete.
    while (main && Clock::now() < give_up) {
      const auto asked = Clock::now();
      DWORD_PTR result = 0;
      const bool answered =
          ::SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result) != 0;
      const double wait = Ms(Clock::now() - asked);
      if (!answered) break;
      if (run.window < 0) {
        run.window = Ms(Clock::now() - start);
      } else {
        run.longest_wait = std::max(run.longest_wait, wait);
      }
      if (driver::ItemCount(main) == items) {
        run.filled = Ms(Clock::now() - start);
        break;
      }
      ::Sleep(5);
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (::GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
      run.peak_mb = double(memory.PeakWorkingSetSize) / (1024 * 1024);
    }
    const auto exit_asked = Clock::now();
    if (main && close) ::PostMessageW(main, WM_CLOSE, 0, 0);
    if (main && !close) ::PostMessageW(main, WM_COMMAND, ID_TRAY_EXIT, 0);
    if (::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
      run.exit = Ms(Clock::now() - exit_asked);
    } else {
      ::TerminateProcess(process.hProcess, 9);
      ::WaitForSingleObject(process.hProcess, 5000);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return run;
  }

  std::wstring program_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The start to a complete tree, 30 channels the yardstick of 20 000.
TEST_F(ClientTreeBench, StartToFilledTree) {
  std::printf("%-10s %12s %12s %12s   median\n", "channels", "run 1 ms", "run 2 ms", "run 3 ms");
  double base = 0;
  for (int channels : {30, 2000, 20000}) {
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(StartFillAndEnd(channels).filled);
    ASSERT_GT(*std::min_element(runs.begin(), runs.end()), 0) << "no filled tree";
    const double median = Median(runs);
    if (channels == 30) base = median;
    std::printf("%-10d %12.0f %12.0f %12.0f %8.0f  (%.2f x 30)\n", channels, runs[0], runs[1],
                runs[2], median, median / base);
    if (channels == 20000) {
      std::printf(
          "figure: start to a filled tree, 20 000 channels | ours %.0f ms | 30 channels "
          "%.0f ms | %.2f x | goal <= 1.5 x\n",
          median, base, median / base);
    }
  }
}

// 200 000 channels in 2 000 groups: the window answers while the tree fills,
// and the program ends at once.
TEST_F(ClientTreeBench, TwoHundredThousandChannels) {
  constexpr int kChannels = 200000;
  std::vector<Run> runs;
  for (int i = 0; i < 3; ++i) {
    runs.push_back(StartFillAndEnd(kChannels, /*close=*/i == 2));
    const Run& r = runs.back();
    std::printf(
        "run %d: window %.0f ms, filled %.0f ms, longest wait %.0f ms, exit %.0f ms, "
        "peak %.0f MB\n",
        i + 1, r.window, r.filled, r.longest_wait, r.exit, r.peak_mb);
    ASSERT_GT(r.filled, 0) << "no filled tree";
  }
  auto median = [&](double Run::*field) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.*field);
    return Median(v);
  };
  auto worst = [&](double Run::*field) {
    double m = 0;
    for (const Run& r : runs) m = std::max(m, r.*field);
    return m;
  };
  std::printf(
      "figure: 200 000 channels, start to an answering window | ours %.0f ms | - | - | "
      "goal: the requests and the reading < 1 s\n",
      median(&Run::window));
  std::printf(
      "figure: 200 000 channels, answering window to a complete tree | ours %.0f ms | - | "
      "- | goal < 3 s\n",
      median(&Run::filled) - median(&Run::window));
  std::printf(
      "figure: 200 000 channels, longest wait for an answer while filling (3 runs) | ours "
      "%.0f ms | - | - | goal <= 100 ms\n",
      worst(&Run::longest_wait));
  std::printf(
      "figure: 200 000 channels, tray Exit (runs 1, 2) or WM_CLOSE (run 3) to the process gone, "
      "slowest | ours %.0f ms | - | - | goal < 1 s\n",
      worst(&Run::exit));
  std::printf("figure: 200 000 channels, peak working set | ours %.0f MB | - | - | goal < 300 MB\n",
              median(&Run::peak_mb));
}

// Where the time of the main window's start goes, phase by phase in this
// process, and one full paint of the tree, for 20 000 and 200 000 channels.
TEST_F(ClientTreeBench, WhereTheTimeGoesAndFullPaint) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  for (int channels : {20000, 200000}) {
    SessionState session;
    session.program_directory = ProgramDirectory();
    const std::string catalogue = MakeCatalogue(channels);

    ASSERT_TRUE(Script("program.action", catalogue));
    auto t0 = Clock::now();
    AuthorizeSession(session, WinInetFactory(), ::GetTickCount());
    auto t1 = Clock::now();
    DownloadChannelList(session, WinInetFactory());
    auto t2 = Clock::now();
    ChannelGroupList groups;
    ChannelEntryList entries;
    LoadChannelCatalogue(session.program_directory + u"\\tvchannel.xml", groups, entries);
    auto t3 = Clock::now();
    const auto plan = PlanChannelTree(groups, entries);
    auto t4 = Clock::now();
    ASSERT_EQ(entries.size(), size_t(channels));
    std::printf("== %d channels, catalogue %zu bytes\n", channels, catalogue.size());
    std::printf("authorisation       %8.1f ms\n", Ms(t1 - t0));
    std::printf("download            %8.1f ms\n", Ms(t2 - t1));
    std::printf("reading the file    %8.1f ms\n", Ms(t3 - t2));
    std::printf("labels and grouping %8.1f ms\n", Ms(t4 - t3));

    // The whole main window: the same phases, the groups and a first slice
    // of channels; the rest of the channels while this thread pumps.
    ASSERT_TRUE(Script("program.action", catalogue));
    auto t5 = Clock::now();
    CMainDlg main(session, WinInetFactory());
    ASSERT_TRUE(main.Create(nullptr));
    auto t6 = Clock::now();
    ::SetWindowPos(main.hwnd(), nullptr, -4000, -3000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Counted rather than asked, so that the same benchmark measures an
    // older client that fills its tree at once.
    while (int(TreeView_GetCount(main.tree().hwnd())) != channels + GroupsFor(channels)) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
    }
    auto t7 = Clock::now();
    ASSERT_EQ(int(TreeView_GetCount(main.tree().hwnd())), channels + GroupsFor(channels));
    std::printf("main window created %8.1f ms\n", Ms(t6 - t5));
    std::printf("rest of the tree    %8.1f ms\n", Ms(t7 - t6));

    CChannelTreeCtrl& tree = main.tree();
    const RECT client = tree.ClientRect();
    ClientDC screen(tree.hwnd());
    for (const char* where : {"top", "middle"}) {
      if (std::string(where) == "middle") {
        HTREEITEM item = TreeView_GetRoot(tree.hwnd());
        for (int i = 0; i < GroupsFor(channels) / 2; ++i) {
          item = TreeView_GetNextSibling(tree.hwnd(), item);
        }
        TreeView_SelectSetFirstVisible(tree.hwnd(), item);
      } else {
        TreeView_SelectSetFirstVisible(tree.hwnd(), TreeView_GetRoot(tree.hwnd()));
      }
      constexpr int kPaints = 20;
      const auto p0 = Clock::now();
      for (int i = 0; i < kPaints; ++i) tree.Paint(screen);
      const auto p1 = Clock::now();
      std::printf("full tree paint (%s, %ldx%ld) %6.2f ms\n", where, client.right, client.bottom,
                  Ms(p1 - p0) / kPaints);
    }
    auto t8 = Clock::now();
    main.DestroyWindow();
    std::printf("window destroyed    %8.1f ms\n", Ms(Clock::now() - t8));
  }
  ::OleUninitialize();
}

// Finding a channel among 200 000: each keystroke in the search field, from
// the character posted to the matches painted in the list. The yardstick is
// the platform's own case-blind search, StrStrIW, over every name for the
// same text.
TEST_F(ClientTreeBench, SearchKeystrokesWith200000Channels) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  constexpr int kChannels = 200000;
  SessionState session;
  session.program_directory = ProgramDirectory();
  ASSERT_TRUE(Script("program.action", MakeCatalogue(kChannels)));
  CMainDlg main(session, WinInetFactory());
  ASSERT_TRUE(main.Create(nullptr));
  ::SetWindowPos(main.hwnd(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ::ShowWindow(main.hwnd(), SW_SHOW);
  auto pump = [&] {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (main.PreTranslateMessage(msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  };
  while (!main.tree().filled()) pump();
  pump();

  const auto o0 = Clock::now();
  main.OpenSearch(u"");
  ASSERT_NE(main.search(), nullptr);
  ::UpdateWindow(main.search()->list());
  const double open_ms = Ms(Clock::now() - o0);
  ASSERT_EQ(main.search()->match_count(), size_t(kChannels));

  std::vector<std::wstring> names;
  names.reserve(kChannels);
  for (const auto& channel : main.channels()) names.emplace_back(WinView(channel->name));

  // Typed on, one character back, and a new text: "채널 123" narrows from
  // every channel to about a thousand.
  const std::u16string keys = u"채널 123\b4\b\b\b\b\b\b방송";
  double worst = 0, worst_yardstick = 0;
  size_t worst_matches = 0;
  std::u16string worst_text;
  for (char16_t key : keys) {
    if (key == u'방') {  // a new text: the field emptied first
      ::SetWindowTextW(main.search()->field(), L"");
      pump();
    }
    const auto t0 = Clock::now();
    ::PostMessageW(main.search()->field(), WM_CHAR, key, 1);
    pump();
    ::UpdateWindow(main.search()->list());
    const double took = Ms(Clock::now() - t0);
    const Text text = main.search()->text();
    const std::wstring wide(WinView(text));
    const auto y0 = Clock::now();
    size_t found = 0;
    for (const std::wstring& name : names)
      found += ::StrStrIW(name.c_str(), wide.c_str()) != nullptr;
    const double yardstick = Ms(Clock::now() - y0);
    // (StrStrIW finds nothing in an empty text.)
    if (!wide.empty()) {
      EXPECT_EQ(found, main.search()->match_count()) << Utf16ToUtf8(text);
    }
    std::printf("search \"%s\": %zu matches, %.1f ms (StrStrIW %.1f ms)\n",
                Utf16ToUtf8(text).c_str(), main.search()->match_count(), took, yardstick);
    if (took > worst) {
      worst = took;
      worst_yardstick = yardstick;
      worst_matches = main.search()->match_count();
      worst_text = text;
    }
  }
  std::printf(
      "figure: 200 000 channels, search opened (index made, every channel listed) | "
      "ours %.1f ms | - | - | -\n",
      open_ms);
  std::printf(
      "figure: 200 000 channels, a keystroke in the search to its matches painted, worst of %zu "
      "(\"%s\", %zu matches) | ours %.1f ms | StrStrIW over every name %.1f ms | %.2f x | "
      "goal <= 100 ms\n",
      keys.size(), Utf16ToUtf8(worst_text).c_str(), worst_matches, worst, worst_yardstick,
      worst / std::max(worst_yardstick, 0.001));
  main.CloseSearch();
  main.DestroyWindow();
  ::OleUninitialize();
}

}  // namespace
}  // namespace zeva
