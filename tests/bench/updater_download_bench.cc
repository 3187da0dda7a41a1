// Download throughput of the updater under Wine, a measurement and no test:
// one 100 MB file from the demo service through a download job alone (no
// window: WinInet's reads, the digest and the file writes), through a job
// whose progress messages a bare window handles, then through the updater's
// window, against curl fetching the same file on the same loopback in the
// same run: curl is the yardstick. The machine's other load shows in every
// figure: three rounds, each against curl of its own round, give the spread.
// While the window downloads, a second thread asks it a message every 20 ms
// and records how long the answer takes. Before that, the digest the job
// computes against BCrypt's SHA-256 and the portable one.
//
//   scripts/wine-run build/<win tree>/bin/updater_download_bench.exe
#include <gtest/gtest.h>
#include <windows.h>
// after <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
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

struct Round {
  double curl = 0;    // MB/s, the better of curl before and after the round
  double job = 0;     // MB/s, the job with a bare window handling its messages
  double quiet = 0;   // MB/s, the job without a window
  double window = 0;  // MB/s, the updater's window from the file's start to "done"
  size_t job_messages = 0;
  uint32_t window_messages = 0;
  std::vector<double> answers_ms;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// "median (min-max)" of a figure over the rounds.
std::string Spread(std::vector<double> v, const char* format) {
  std::sort(v.begin(), v.end());
  char text[96];
  std::snprintf(text, sizeof text, format, v[v.size() / 2], v.front(), v.back());
  return text;
}

// SHA-256 of the same 100 MB in 256 KB pieces, as the job feeds it: MB/s.
double DigestRate(const std::string& bytes,
                  const std::function<void(const char*, size_t)>& update) {
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < bytes.size(); at += kInetReadSize) {
    update(bytes.data() + at, std::min<size_t>(kInetReadSize, bytes.size() - at));
  }
  return bytes.size() / Seconds(start) / 1e6;
}

// The digest the job computes, against Windows' own (BCrypt, Wine's under
// Wine), the yardstick, and the portable code the job would use without the
// SHA extensions.
void DigestFigures() {
  const std::string bytes(kSize, 'd');
  std::vector<double> ours, bcrypt, portable;
  for (int round = 0; round < 3; ++round) {
    Sha256 fast;
    ours.push_back(DigestRate(bytes, [&](const char* p, size_t n) { fast.Update(p, n); }));
    Sha256 plain(&Sha256BlocksPortable);
    portable.push_back(DigestRate(bytes, [&](const char* p, size_t n) { plain.Update(p, n); }));
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
        BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
      return;
    }
    bcrypt.push_back(DigestRate(bytes, [&](const char* p, size_t n) {
      BCryptHashData(hash, reinterpret_cast<PUCHAR>(const_cast<char*>(p)), ULONG(n), 0);
    }));
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
  }
  std::printf("digest, 100 MB, 3 rounds: ours %s, BCrypt %s, portable %s MB/s; SHA extensions %s\n",
              Spread(ours, "%.0f (%.0f-%.0f)").c_str(), Spread(bcrypt, "%.0f (%.0f-%.0f)").c_str(),
              Spread(portable, "%.0f (%.0f-%.0f)").c_str(),
              Sha256ExtensionsAvailable() ? "used" : "absent");
  std::printf("figure: SHA-256 of 100 MB | ours %.0f MB/s | BCrypt %.0f MB/s | %.2f x\n",
              Median(ours), Median(bcrypt), Median(ours) / Median(bcrypt));
}

TEST_F(UpdaterDownloadBench, OneHundredMegabytes) {
  DigestFigures();
  std::ofstream(fs::path(dir_) / L"updates" / L"manifest.xml")
      << "<m><File><FileName>big.bin</FileName><Length>" << kSize << "</Length><URL>" << url_
      << "/updates/big.bin</URL><Sha256>" << Sha256Hex(std::string(kSize, 'd'))
      << "</Sha256></File></m>";
  std::ofstream(fs::path(dir_) / L"updates" / L"serverlist.txt")
      << "Bench|" << url_ << "/updates/manifest.xml\n";

  // The window fetches the file only when the program folder lacks it.
  const fs::path installed = fs::path(std::wstring(WinView(ProgramDirectory()))) / L"big.bin";
  std::error_code ec;
  constexpr int kRounds = 3;
  std::vector<Round> rounds;
  for (int r = 0; r < kRounds; ++r) {
    fs::remove(installed, ec);
    Round round;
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
    round.job = kSize / Seconds(start) / 1e6;
    round.job_messages = listener.messages.size() - 1;
    job.Wait();

    // The same job without a window: WinInet's reads and the file writes alone.
    CInetFile quiet;
    quiet.kind = JOB_SERVER_LIST;
    quiet.url = job.url;
    quiet.local_path = Text(FromWin(dir_)) + u"\\quiet.bin";
    start = std::chrono::steady_clock::now();
    quiet.Start();
    quiet.Wait();
    round.quiet = kSize / Seconds(start) / 1e6;

    // The updater's window, its bars and log, answering a second thread.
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
    std::atomic<bool> asker_done{false};
    std::thread asker([&] {
      while (!finished) {
        Sleep(20);
        if (!downloading || finished) continue;
        const auto asked = std::chrono::steady_clock::now();
        DWORD_PTR ignored = 0;
        SendMessageTimeoutW(dialog.hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored);
        round.answers_ms.push_back(Seconds(asked) * 1000);
      }
      asker_done = true;
    });
    testing::PumpUntil([&] { return finished.load(); }, 600000);
    round.window = kSize / Seconds(file_start) / 1e6;
    // The window goes on answering until the asker has stopped asking: a
    // question left waiting would count the end of the run as the window's.
    testing::PumpUntil([&] { return asker_done.load(); }, 600000);
    asker.join();
    round.window_messages = dialog.progress_messages();
    dialog.DestroyWindow();

    const double curl_after = kSize / CurlSeconds();
    round.curl = std::max(curl_before, curl_after) / 1e6;
    std::printf(
        "round %d: curl %.1f MB/s (before %.1f, after %.1f); job to a bare window %.1f MB/s, %.2f "
        "x, %zu progress messages; job alone (no window) %.1f MB/s, %.2f x; updater window %.1f "
        "MB/s, %.2f "
        "x, %u progress messages\n",
        r + 1, round.curl, curl_before / 1e6, curl_after / 1e6, round.job, round.job / round.curl,
        round.job_messages, round.quiet, round.quiet / round.curl, round.window,
        round.window / round.curl, round.window_messages);
    rounds.push_back(std::move(round));
  }

  fs::remove(installed, ec);
  // Each round's ratio is to curl of the same round; the figure is the
  // median round, the spread its lowest and highest.
  std::vector<double> curl, job, quiet, window, job_ratio, quiet_ratio, window_ratio, answers;
  for (const Round& r : rounds) {
    curl.push_back(r.curl);
    job.push_back(r.job);
    quiet.push_back(r.quiet);
    window.push_back(r.window);
    job_ratio.push_back(r.job / r.curl);
    quiet_ratio.push_back(r.quiet / r.curl);
    window_ratio.push_back(r.window / r.curl);
    answers.insert(answers.end(), r.answers_ms.begin(), r.answers_ms.end());
  }
  std::printf(
      "%d rounds, median (lowest-highest): curl %s MB/s; job to a bare window %s x; job alone "
      "(no window) %s x; updater window %s x\n",
      kRounds, Spread(curl, "%.1f (%.1f-%.1f)").c_str(),
      Spread(job_ratio, "%.2f (%.2f-%.2f)").c_str(),
      Spread(quiet_ratio, "%.2f (%.2f-%.2f)").c_str(),
      Spread(window_ratio, "%.2f (%.2f-%.2f)").c_str());
  std::printf(
      "figure: updater window download, 100 MB loopback | ours %.1f MB/s | curl %.1f MB/s | "
      "%.2f x | goal >= 0.8 x\n",
      Median(window), Median(curl), Median(window_ratio));
  std::printf(
      "figure: download job, its progress to a bare window, 100 MB loopback | ours %.1f MB/s | "
      "curl %.1f MB/s | %.2f x\n",
      Median(job), Median(curl), Median(job_ratio));
  std::printf(
      "figure: download job alone (no window), 100 MB loopback | ours %.1f MB/s | curl %.1f MB/s "
      "| %.2f x | goal >= 0.9 x\n",
      Median(quiet), Median(curl), Median(quiet_ratio));
  if (!answers.empty()) {
    std::sort(answers.begin(), answers.end());
    std::printf("window answers: %zu asked, median %.2f ms, 99%% %.2f ms, max %.2f ms\n",
                answers.size(), answers[answers.size() / 2], answers[answers.size() * 99 / 100],
                answers.back());
    std::printf(
        "figure: window answer p99 while downloading | ours %.2f ms | - | - | goal <= 50 "
        "ms\n",
        answers[answers.size() * 99 / 100]);
  }
}

}  // namespace
}  // namespace zeva
