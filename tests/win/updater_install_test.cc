// The install steps on real files and processes under Wine: the replace in
// one step, files in use, the digest check, the client stopped by name, and
// the decision's Windows view of installed files against the portable one.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/handle.h"
#include "framework/process_list.h"
#include "tests/win/updater_job_support.h"
#include "updater/install.h"
#include "updater/log_text.h"
#include "updater/pe_version.h"
#include "updater/sha256.h"
#include "updater/win_installed_files.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

// Keeps this test program alive for a while: the stand-in for a running
// program in the process tests.
TEST(HelperProcess, DISABLED_Sleep) { Sleep(30000); }

fs::path SelfPath() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return fs::path(buffer);
}

// A copy of this program under `name`, started as the sleeper; ended with
// the object whatever happens in the test.
class Sleeper {
 public:
  Sleeper(const fs::path& folder, const std::wstring& name) {
    path_ = folder / name;
    fs::copy_file(SelfPath(), path_, fs::copy_options::overwrite_existing);
    std::wstring command = L"\"" + path_.wstring() +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=HelperProcess.*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(path_.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                       nullptr, nullptr, &startup, &info)) {
      CloseHandle(info.hThread);
      process_.Reset(info.hProcess);
      id_ = info.dwProcessId;
    }
  }
  ~Sleeper() {
    if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.Get(), 1);
      WaitForSingleObject(process_.Get(), 5000);
    }
  }
  DWORD id() const { return id_; }
  bool Running() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }
  bool EndsWithin(DWORD ms) const { return WaitForSingleObject(process_.Get(), ms) == WAIT_OBJECT_0; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  ScopedHandle process_;
  DWORD id_ = 0;
};

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    dir_ = fs::path(temp) / (L"zeva-install-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(GetTickCount()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A finished file job for `name` in the test folder, with its ".update" data.
  CInetFile& Job(const std::wstring& name, const std::string& data, uint32_t code = 0) {
    job_.kind = JOB_FILE;
    job_.local_path = Text(FromWin(( dir_ / name).wstring()));
    job_.display_name = Text(FromWin(name));
    Write(dir_ / (name + L".update"), data);
    job_.EndWithoutThread(code);  // sets the end code as a run would
    return job_;
  }
  void Complete(const CInetFile& job) {
    CompleteFileJob(job, [this](const Text& text, uint32_t code) { log_.emplace_back(text, code); });
  }

  fs::path dir_;
  CInetFile job_;
  std::vector<std::pair<Text, uint32_t>> log_;
};

TEST_F(InstallTest, ReplacesTheOldFileAndMovesANewOneInPlace) {
  Write(dir_ / L"config.ini", "old");
  Complete(Job(L"config.ini", "new"));
  EXPECT_EQ(Read(dir_ / L"config.ini"), "new");
  EXPECT_FALSE(fs::exists(dir_ / L"config.ini.update"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].first, u"파일 다운로드 성공 [config.ini]");

  log_.clear();
  Complete(Job(L"새 파일.txt", "fresh"));
  EXPECT_EQ(Read(dir_ / L"새 파일.txt"), "fresh");
  EXPECT_EQ(log_.at(0).first, u"파일 다운로드 성공 [새 파일.txt]");
}

TEST_F(InstallTest, AFileInUseKeepsBothFilesAndLogsTheDeletionFailure) {
  Write(dir_ / L"held.dll", "old");
  // Open for reading by everyone, but nobody may delete or replace it.
  ScopedFile held(CreateFileW((dir_ / L"held.dll").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr));
  ASSERT_TRUE(held);
  Complete(Job(L"held.dll", "new"));
  held.Reset();
  EXPECT_EQ(Read(dir_ / L"held.dll"), "old");
  EXPECT_FALSE(fs::exists(dir_ / L"held.dll.update"));  // fetched anew by the next update
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].first, u"파일삭제 실패 [held.dll]");
}

TEST_F(InstallTest, ARunningProgramIsNotReplaced) {
  Sleeper running(dir_, L"Runner.exe");
  ASSERT_TRUE(running.Running());
  Sleep(300);  // its image is mapped once it runs
  const std::string before = Read(running.path());
  Complete(Job(L"Runner.exe", "new program"));
  EXPECT_EQ(Read(running.path()), before);
  EXPECT_FALSE(fs::exists(dir_ / L"Runner.exe.update"));
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].first, u"파일삭제 실패 [Runner.exe]");
}

TEST_F(InstallTest, AFailedDownloadChangesNothing) {
  Write(dir_ / L"ZEVA.exe", "old");
  // The job has removed its data already; the install step must not look for them.
  CInetFile& job = Job(L"ZEVA.exe", "partial", kJobCutShort);
  fs::remove(dir_ / L"ZEVA.exe.update");
  Complete(job);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].first, u"파일 다운로드 실패 [ZEVA.exe], 오류 코드 [13]");
  EXPECT_EQ(log_[0].second, uint32_t{kJobCutShort});
  EXPECT_EQ(Read(dir_ / L"ZEVA.exe"), "old");
}

TEST_F(InstallTest, StopClientEndsOnlyTheFirstZevaFound) {
  // Nothing of that name runs in the test prefix before.
  const auto before = FindProcessesByName(u"ZEVA.exe");
  if (!before.empty()) GTEST_SKIP() << "a ZEVA.exe runs already";
  EXPECT_EQ(StopClient(), -1);
  fs::create_directories(dir_ / L"a");
  fs::create_directories(dir_ / L"b");
  Sleeper first(dir_ / L"a", L"zeva.EXE");
  Sleeper second(dir_ / L"b", L"ZEVA.exe");
  ASSERT_TRUE(first.Running() && second.Running());
  const auto found = FindProcessesByName(u"ZEVA.exe");
  ASSERT_EQ(found.size(), 2u);
  const int64_t stopped = StopClient();
  EXPECT_EQ(stopped, int64_t{found[0]});
  const Sleeper& ended = found[0] == first.id() ? first : second;
  const Sleeper& other = found[0] == first.id() ? second : first;
  EXPECT_TRUE(ended.EndsWithin(5000));
  EXPECT_TRUE(other.Running());
}

TEST(InstalledFilesWin, TheWindowsCallsAndThePortableReaderAgree) {
  const Text patchkin = AsciiToText(PATCHKIN_EXE_PATH);
  WinInstalledFiles win;
  PortableInstalledFiles portable(false);
  CUpdateFile a, b;
  ASSERT_TRUE(win.Exists(patchkin));
  ASSERT_TRUE(win.ReadInstalled(patchkin, &a));
  ASSERT_TRUE(portable.ReadInstalled(patchkin, &b));
  EXPECT_EQ(a.file_version, u"1.5.0.2");
  EXPECT_EQ(a.fixed_info, b.fixed_info);
  EXPECT_EQ(a.file_version, b.file_version);
  EXPECT_EQ(a.product_version, b.product_version);
  EXPECT_EQ(a.length, b.length);
  // MinGW's C++ library reads file times to the second only.
  EXPECT_LT(a.FileTime() - b.FileTime(), 10000000u);
  EXPECT_EQ(a.file_name, u"Patchkin.exe");
}

}  // namespace
}  // namespace zeva
