// Download throughput of the updater under Wine, a measurement and no test:
// one 100 MB file from the demo service through a download job (its
// progress messages handled by a bare window), then through the updater's
// window, against curl fetching the same file on the same loopback in the
// same run: curl is the yardstick. The machine's other load shows in every
// figure. While the window downloads, a second thread asks it a message
// every 20 ms and records how long the answer takes.
//
//   scripts/wine-run build/<win tree>/bin/updater_download_bench.exe
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/win/demo_service_fixture.h"
#include "tests/win/updater_job_support.h"
#include "updater/inet_file.h"
#include "updater/patchkin_dlg.h"
#include "updater/sha256.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
constexpr size_t kSize = 100 * 1024 * 1024;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

class UpdaterDownloadBench : public testing::DemoServiceFixture {
 protected:
  std::wstring ExtraArguments() const override {
    return L" --updates " + Widen(unix_dir_ + "/updates");
  }
  void SetUp() override {
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(fs::path(dir_) / L"updates");
    std::ofstream(fs::path(dir_) / L"updates" / L"big.bin", std::ios::binary)
        << std::string(kSize, 'd');
  }

  // curl on the Linux side, started through Wine as the demo service is:
  // the seconds from its start until its output file is complete.
  double CurlSeconds() {
    const fs::path out = fs::path(dir_) / L"curl.bin";
    std::error_code ec;
    fs::remove(out, ec);
    std::wstring command = L"Z:\\usr\\bin\\curl -s -o " + Widen(unix_dir_ + "/curl.bin") + L" " +
                           Widen(url_ + "/updates/big.bin");
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION info = {};
    const auto start = std::chrono::steady_clock::now();
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
      return 0;
    }
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    for (int i = 0; i < 120000; ++i) {
      if (fs::exists(out, ec) && fs::file_size(out, ec) == kSize) return Seconds(start);
      Sleep(5);
    }
    return 0;
  }
};

TEST_F(UpdaterDownloadBench, OneHundredMegabytes) {
  const double curl_before = kSize / CurlSeconds();

  // The job alone, its messages handled by a bare window.
  testing::JobListener listener;
  CInetFile job;
  job.kind = JOB_SERVER_LIST;
  job.url = AsciiToText(url_ + "/updates/big.bin");
  job.local_path = Text(FromWin(dir_)) + u"\\job.bin";
  job.notify_window = listener.hwnd();
  auto start = std::chrono::steady_clock::now();
  job.Start();
  testing::PumpUntil([&] { return job.Finished(); }, 600000);
  const double job_seconds = Seconds(start);
  const size_t job_messages = listener.messages.size();
  job.Wait();

  // The same job without a window: WinInet's reads and the file writes alone.
  CInetFile quiet;
  quiet.kind = JOB_SERVER_LIST;
  quiet.url = job.url;
  quiet.local_path = Text(FromWin(dir_)) + u"\\quiet.bin";
  start = std::chrono::steady_clock::now();
  quiet.Start();
  quiet.Wait();
  const double quiet_seconds = Seconds(start);

  // The updater's window, its bars and log, answering a second thread.
  fs::path program(std::wstring(WinView(ProgramDirectory())));
  std::ofstream(fs::path(dir_) / L"updates" / L"manifest.xml")
      << "<m><File><FileName>big.bin</FileName><Length>" << kSize << "</Length><URL>" << url_
      << "/updates/big.bin</URL><Sha256>" << Sha256Hex(std::string(kSize, 'd'))
      << "</Sha256></File></m>";
  std::ofstream(fs::path(dir_) / L"updates" / L"serverlist.txt")
      << "Bench|" << url_ << "/updates/manifest.xml\n";
  CPatchkinDlg dialog(
      PatchkinSettings{ProgramDirectory(), AsciiToText(url_ + "/updates/serverlist.txt"), true});
  std::atomic<bool> downloading{false}, finished{false};
  std::chrono::steady_clock::time_point file_start;
  dialog.on_log = [&](const Text& line, uint32_t) {
    if (line.find(u"파일 업데이트...") != Text::npos) {
      file_start = std::chrono::steady_clock::now();
      downloading = true;
    }
    if (line.find(u"업데이트 완성.") != Text::npos) finished = true;
  };
  ASSERT_TRUE(dialog.Create());
  std::vector<double> answers_ms;
  std::atomic<bool> asker_done{false};
  std::thread asker([&] {
    while (!finished) {
      Sleep(20);
      if (!downloading || finished) continue;
      const auto asked = std::chrono::steady_clock::now();
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(dialog.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
      answers_ms.push_back(Seconds(asked) * 1000);
    }
    asker_done = true;
  });
  testing::PumpUntil([&] { return finished.load(); }, 600000);
  const double window_seconds = Seconds(file_start);
  // The window goes on answering until the asker has stopped asking: a
  // question left waiting would count the end of the run as the window's.
  testing::PumpUntil([&] { return asker_done.load(); }, 600000);
  asker.join();
  const uint32_t window_messages = dialog.progress_messages();
  dialog.DestroyWindow();

  const double curl_after = kSize / CurlSeconds();
  std::sort(answers_ms.begin(), answers_ms.end());
  const double mb = kSize / 1e6;
  const double curl = std::max(curl_before, curl_after) / 1e6;
  std::printf("curl, yardstick: %.1f MB/s (before %.1f, after %.1f)\n", curl, curl_before / 1e6,
              curl_after / 1e6);
  std::printf("job alone:       %.1f MB/s, %.2f x curl, %zu progress messages, %.0f per second\n",
              mb / job_seconds, mb / job_seconds / curl, job_messages - 1,
              (job_messages - 1) / job_seconds);
  std::printf("job, no window:  %.1f MB/s, %.2f x curl (reads and writes only)\n",
              mb / quiet_seconds, mb / quiet_seconds / curl);
  std::printf("updater window:  %.1f MB/s, %.2f x curl, %u progress messages, %.0f per second\n",
              mb / window_seconds, mb / window_seconds / curl, window_messages,
              window_messages / window_seconds);
  if (!answers_ms.empty()) {
    std::printf("window answers:  %zu asked, median %.2f ms, 99%% %.2f ms, max %.2f ms\n",
                answers_ms.size(), answers_ms[answers_ms.size() / 2],
                answers_ms[answers_ms.size() * 99 / 100], answers_ms.back());
  }
}

}  // namespace
}  // namespace zeva
