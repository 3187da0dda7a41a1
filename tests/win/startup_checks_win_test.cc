// ZEVA.exe's start-up against a zeva-demo-service of the test's own: the
// usage report is sent until acknowledged, and the update prompt appears
// only for a newer announced version; accepting it starts the updater (a
// stand-in that records its start) and ends the client.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "client/config.h"
#include "client/text_cipher.h"
#include "resources/zeva_popup_ids.h"
#include "tests/win/demo_service_fixture.h"
#include "tests/win/test_paths.h"

namespace zeva::testing {
namespace {

class StartupChecksWin : public DemoServiceFixture {
 protected:
  void SetUp() override {
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    program_ = std::wstring(WinView(ProgramDirectory()));
    ASSERT_TRUE(
        ::CopyFileW(BuiltProgram(L"ZEVA.exe").c_str(), (program_ + L"\\ZEVA.exe").c_str(), FALSE));
    // fake_updater.exe is copied under the name Patchkin.exe. Its start is seen as
    // updater-started.txt in this folder, which UpdaterStarted polls.
    ASSERT_TRUE(::CopyFileW(BuiltProgram(L"fake_updater.exe").c_str(),
                            (program_ + L"\\Patchkin.exe").c_str(), FALSE));
    const Text dir = ProgramDirectory();
    WriteConfigValue(dir, kConfigSection, u"ServerUrl", EncipherText(AsciiToText(url_ + "/tv")),
                     kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"TvProgram", u"program.action?type=3", kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"CommitServerAddress",
                     AsciiToText(url_ + "/tv/statics.action?type=3"), kConfigFile);
    WriteConfigValue(dir, kVersionSection, u"softwareversion", u"1.5.0.2", kUpdateFile);
    WriteConfigValue(dir, kVersionSection, u"updateinfo", AsciiToText(url_ + "/tv/version.action"),
                     kUpdateFile);
  }
  void TearDown() override {
    // The client is ended first, so none outlives the test.
    EndClient();
    DemoServiceFixture::TearDown();
  }

  void StartClient() {
    const std::wstring exe = program_ + L"\\ZEVA.exe";
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // The client runs with its own folder as the working directory.
    ASSERT_TRUE(::CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 program_.c_str(), &startup, &client_));
  }
  bool ClientEnded(DWORD ms) {
    // Also false when no client was started.
    return client_.hProcess && ::WaitForSingleObject(client_.hProcess, ms) == WAIT_OBJECT_0;
  }
  // The client this test started, ended whatever it is doing.
  void EndClient() {
    if (!client_.hProcess) return;
    if (!ClientEnded(0)) ::TerminateProcess(client_.hProcess, 9);
    ::WaitForSingleObject(client_.hProcess, 10000);
    ::CloseHandle(client_.hThread);
    ::CloseHandle(client_.hProcess);
    // Reset, so a second call (TearDown after a test's own EndClient) returns at once.
    client_ = {};
  }

  int Count(const std::string& action) {
    const std::string log = Fetch("/control/log");
    int n = 0;
    // Moving one past each hit lets the next search find the following request. Each logged
    // request counts once.
    for (size_t at = 0; (at = log.find("\"path\":\"/tv/" + action + "\"", at)) != std::string::npos;
         ++at) {
      ++n;
    }
    return n;
  }
  // Waits until the service has answered `n` requests for `action`.
  bool WaitForRequests(const std::string& action, int n) {
    // 300 tries of 50 ms: up to 15 s.
    for (int i = 0; i < 300; ++i) {
      if (Count(action) >= n) return true;
      ::Sleep(50);
    }
    return false;
  }
  // The client's update prompt, once it shows (at most `ms`).
  HWND WaitForPrompt(DWORD ms) {
    for (DWORD waited = 0; waited <= ms; waited += 50) {
      struct Search {
        DWORD pid;
        HWND found;
      } search{client_.dwProcessId, nullptr};
      ::EnumWindows(
          [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            // The prompt is the client's visible top-level window holding an IDC_UPDATE_FOUND
            // control.
            if (pid != s->pid || !::IsWindowVisible(hwnd) ||
                !::GetDlgItem(hwnd, IDC_UPDATE_FOUND)) {
              return TRUE;
            }
            s->found = hwnd;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&search));
      if (search.found) return search.found;
      // Stops early once the client has ended, since no prompt can follow.
      if (ClientEnded(0)) return nullptr;
      ::Sleep(50);
    }
    return nullptr;
  }
  bool UpdaterStarted(DWORD ms) {
    for (DWORD waited = 0; waited <= ms; waited += 50) {
      if (std::filesystem::exists(program_ + L"\\updater-started.txt")) return true;
      ::Sleep(50);
    }
    return false;
  }
  // StaticsFlag reads "TRUE" once the report was acknowledged. The second start then sends no
  // report.
  Text Flag() {
    return ReadConfigValue(ProgramDirectory(), kConfigSection, u"StaticsFlag", kConfigFile);
  }

  std::wstring program_;
  PROCESS_INFORMATION client_ = {};
};

TEST_F(StartupChecksWin, ReportIsSentOnceAndTheSameVersionShowsNoPrompt) {
  ASSERT_NO_FATAL_FAILURE(StartClient());
  ASSERT_TRUE(WaitForRequests("version.action", 1));
  EXPECT_EQ(Count("statics.action"), 1);
  EXPECT_EQ(Flag(), u"TRUE");
  // No prompt within 1.5 s counts as none.
  EXPECT_EQ(WaitForPrompt(1500), nullptr) << "1.5.0.2 is installed and announced";
  EndClient();

  ASSERT_NO_FATAL_FAILURE(StartClient());
  // The service log keeps the first run's requests, so the second start is the second version
  // request.
  ASSERT_TRUE(WaitForRequests("version.action", 2));
  EXPECT_EQ(Count("statics.action"), 1) << "the second start sends no report";
  EXPECT_EQ(WaitForPrompt(1500), nullptr);
  EXPECT_FALSE(UpdaterStarted(0));
}

TEST_F(StartupChecksWin, NewerVersionPromptsAndEscapeGoesOn) {
  Fetch("/control/version?announce=1.5.0.10");
  ASSERT_NO_FATAL_FAILURE(StartClient());
  HWND prompt = WaitForPrompt(15000);
  ASSERT_NE(prompt, nullptr) << "1.5.0.10 is newer than 1.5.0.2";
  ::PostMessageW(prompt, WM_KEYDOWN, VK_ESCAPE, 1);
  ::PostMessageW(prompt, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  // Up to 5 s for the prompt to close after Escape.
  for (int i = 0; i < 100 && ::IsWindow(prompt); ++i) ::Sleep(50);
  EXPECT_FALSE(::IsWindow(prompt));
  ::Sleep(500);
  // The extra 500 ms gives a wrongly started updater time to leave its file.
  EXPECT_FALSE(UpdaterStarted(0)) << "declined: no updater";
}

TEST_F(StartupChecksWin, AcceptedPromptStartsTheUpdaterAndEndsTheClient) {
  Fetch("/control/version?announce=1.5.0.3");
  ASSERT_NO_FATAL_FAILURE(StartClient());
  HWND prompt = WaitForPrompt(15000);
  ASSERT_NE(prompt, nullptr);
  ::PostMessageW(prompt, WM_KEYDOWN, VK_RETURN, 1);
  ::PostMessageW(prompt, WM_KEYUP, VK_RETURN, 0xC0000001);
  EXPECT_TRUE(UpdaterStarted(10000));
  // Accepting the prompt ends the client; it never opens a main window.
  EXPECT_TRUE(ClientEnded(10000)) << "the client ends without a main window";
}

}  // namespace
}  // namespace zeva::testing
