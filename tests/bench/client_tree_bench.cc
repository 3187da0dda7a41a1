// Under Wine, the client's channel tree with large catalogues served by the
// demo service: the time from the start of ZEVA.exe to a filled tree for 30,
// 2 000 and 20 000 channels, where the time goes for 20 000 (download, reading
// the file, the tree's own filling), and the time of one full paint of the
// tree with 20 000 channels loaded. A measurement, not a test: it prints its
// figures and fails only when it cannot measure. Run by hand:
//
//   scripts/wine-run build/win/bin/client_tree_bench.exe
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "client/channel_catalogue_writer.h"
#include "client/channel_tree_plan.h"
#include "client/config.h"
#include "client/main_dlg.h"
#include "client/session_start.h"
#include "client/text_cipher.h"
#include "framework/inet.h"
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

  // Milliseconds from CreateProcess to a tree holding every item.
  double StartToFilledTree(int channels) {
    const std::string catalogue = MakeCatalogue(channels);
    EXPECT_TRUE(Script("program.action", catalogue));
    const int items = channels + GroupsFor(channels);
    const std::wstring exe = program_ + L"\\ZEVA.exe";
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    const auto start = Clock::now();
    if (!::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          program_.c_str(), &startup, &process)) {
      return -1;
    }
    double elapsed = -1;
    HWND main = nullptr;
    const auto give_up = start + std::chrono::seconds(120);
    while (Clock::now() < give_up) {
      if (!main) main = driver::FindMainWindow(process.dwProcessId);
      if (main && driver::ItemCount(main) == items) {
        elapsed = Ms(Clock::now() - start);
        break;
      }
      ::Sleep(2);
    }
    if (main) ::PostMessageW(main, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 9);
      ::WaitForSingleObject(process.hProcess, 5000);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return elapsed;
  }

  std::wstring program_;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

TEST_F(ClientTreeBench, StartToFilledTree) {
  std::printf("%-10s %12s %12s %12s   median\n", "channels", "run 1 ms", "run 2 ms", "run 3 ms");
  double base = 0;
  for (int channels : {30, 2000, 20000}) {
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(StartToFilledTree(channels));
    ASSERT_GT(*std::min_element(runs.begin(), runs.end()), 0) << "no filled tree";
    const double median = Median(runs);
    if (channels == 30) base = median;
    std::printf("%-10d %12.0f %12.0f %12.0f %8.0f  (%.2f x 30)\n", channels, runs[0], runs[1],
                runs[2], median, median / base);
  }
}

TEST_F(ClientTreeBench, WhereTheTimeGoesAndFullPaintWith20000) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  const int channels = 20000;
  SessionState session;
  session.program_directory = ProgramDirectory();
  const std::string catalogue = MakeCatalogue(channels);

  // The phases of the main window's start, one by one.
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
  std::printf("catalogue %zu bytes\n", catalogue.size());
  std::printf("authorisation       %8.1f ms\n", Ms(t1 - t0));
  std::printf("download            %8.1f ms\n", Ms(t2 - t1));
  std::printf("reading the file    %8.1f ms\n", Ms(t3 - t2));
  std::printf("labels and grouping %8.1f ms\n", Ms(t4 - t3));

  // The whole main window (the same phases plus the tree's filling).
  ASSERT_TRUE(Script("program.action", catalogue));
  auto t5 = Clock::now();
  CMainDlg main(session, WinInetFactory());
  ASSERT_TRUE(main.Create(nullptr));
  auto t6 = Clock::now();
  ::SetWindowPos(main.hwnd(), nullptr, -4000, -3000, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ASSERT_EQ(int(TreeView_GetCount(main.tree().hwnd())), channels + GroupsFor(channels));
  std::printf("main window total   %8.1f ms (tree filling is the rest)\n", Ms(t6 - t5));

  CChannelTreeCtrl& tree = main.tree();
  const RECT client = tree.ClientRect();
  ClientDC screen(tree.hwnd());
  for (const char* where : {"top", "middle"}) {
    if (std::string(where) == "middle") {
      HTREEITEM item = TreeView_GetRoot(tree.hwnd());
      for (int i = 0; i < GroupsFor(channels) / 2; ++i) item = TreeView_GetNextSibling(tree.hwnd(), item);
      TreeView_SelectSetFirstVisible(tree.hwnd(), item);
    } else {
      TreeView_SelectSetFirstVisible(tree.hwnd(), TreeView_GetRoot(tree.hwnd()));
    }
    constexpr int kPaints = 50;
    const auto p0 = Clock::now();
    for (int i = 0; i < kPaints; ++i) tree.Paint(screen);
    const auto p1 = Clock::now();
    std::printf("full tree paint (%s, %ldx%ld) %6.2f ms\n", where, client.right, client.bottom,
                Ms(p1 - p0) / kPaints);
  }
  main.DestroyWindow();
  ::OleUninitialize();
}

}  // namespace
}  // namespace zeva
