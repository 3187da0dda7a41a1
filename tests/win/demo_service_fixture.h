// A zeva-demo-service of the test's own for the Windows tests under Wine: the
// natively built program, started on a free loopback port with fresh state in
// a folder of its own, and gone when the test ends on whatever path.
//
// Wine starts a Linux program detached and hands back no process to wait for
// or end. So the service learns its end from a lock: the fixture holds a lock
// on a lease file (LockFileEx), the service runs --while-locked on it, and the
// lock ends with this process even when it crashes. The port comes through
// --port-file.
//
// The program is ZEVA_DEMO_SERVICE (a Unix path) when that variable is set,
// else the one the build names (ZEVA_DEMO_SERVICE_PATH, from the CMake cache
// variable ZEVA_NATIVE_BIN_DIR), else build/native/bin/zeva-demo-service.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/text.h"
#include "framework/inet.h"

// A test program whose build names no service takes the native build's.
#ifndef ZEVA_DEMO_SERVICE_PATH
#define ZEVA_DEMO_SERVICE_PATH ZEVA_SOURCE_DIR "/build/native/bin/zeva-demo-service"
#endif

namespace zeva::testing {

class DemoServiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    unix_dir_ = "/tmp/zeva-win-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
    dir_ = ToWine(unix_dir_);
    std::filesystem::create_directories(std::filesystem::path(dir_) / L"program");

    // The lock first: the service refuses to start without it.
    lease_ = CreateFileW((dir_ + L"\\lease").c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(lease_, INVALID_HANDLE_VALUE);
    OVERLAPPED whole = {};
    ASSERT_TRUE(LockFileEx(lease_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &whole));

    const char* from_environment = std::getenv("ZEVA_DEMO_SERVICE");
    const std::string program = from_environment ? from_environment : ZEVA_DEMO_SERVICE_PATH;
    ASSERT_TRUE(std::filesystem::exists(ToWine(program)))
        << program << " is missing: build zeva-demo-service natively first";
    std::wstring command = ToWine(program) + L" --port 0 --data " + Widen(unix_dir_ + "/data") +
                           L" --port-file " + Widen(unix_dir_ + "/port") + L" --log " +
                           Widen(unix_dir_ + "/requests.log") + L" --while-locked " +
                           Widen(unix_dir_ + "/lease") + ExtraArguments();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << GetLastError();
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);

    int port = 0;
    for (int i = 0; i < 750 && port == 0; ++i) {
      std::ifstream(std::filesystem::path(dir_ + L"\\port")) >> port;
      if (port == 0) Sleep(20);
    }
    ASSERT_GT(port, 0) << "the service did not start";
    // Written before the port file.
    std::ifstream(std::filesystem::path(dir_ + L"\\control-token")) >> token_;
    ASSERT_FALSE(token_.empty()) << "no control token beside the port file";
    url_ = "http://127.0.0.1:" + std::to_string(port);
  }

  // A control target with the service's token; other targets as they are.
  std::string WithToken(const std::string& target) const {
    if (target.rfind("/control/", 0) != 0) return target;
    return target + (target.find('?') == std::string::npos ? "?" : "&") + "token=" + token_;
  }

  void TearDown() override {
    if (!url_.empty()) Fetch("/control/shutdown");
    if (lease_ != INVALID_HANDLE_VALUE) CloseHandle(lease_);
    // The service removes its port file as it ends.
    for (int i = 0; i < 500 && std::filesystem::exists(dir_ + L"\\port"); ++i) Sleep(20);
    EXPECT_FALSE(std::filesystem::exists(dir_ + L"\\port")) << "the service did not stop";
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // More options for the service (" --updates DIR"), after the fixture's own.
  virtual std::wstring ExtraArguments() const { return {}; }

  // The folder the client runs from, as the programs name it.
  Text ProgramDirectory() const { return Text(FromWin(dir_ + L"\\program")); }

  // A GET through WinInet; the body, empty when the exchange failed.
  std::string Fetch(const std::string& target, int* status = nullptr) {
    WinInetHttpGet http(u"ZEVA-test");
    std::string body;
    try {
      if (!http.Open(AsciiToText(url_ + WithToken(target)))) return body;
      if (status) *status = http.Status();
      char buffer[1024];
      for (size_t n; (n = http.Read(buffer, sizeof buffer)) != 0;) body.append(buffer, n);
    } catch (const HttpError&) {
    }
    return body;
  }

  // Queues the next answer for paths ending in /`action`: POSTs the body as
  // it is (zero bytes included) with the options as query ("status=404").
  bool Script(const std::string& action, const std::string& body, const std::string& options = "") {
    const std::wstring object = Widen(
        WithToken("/control/script?action=" + action + (options.empty() ? "" : "&" + options)));
    HINTERNET session = InternetOpenW(L"ZEVA-test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = session ? InternetConnectW(session, L"127.0.0.1", INTERNET_PORT(Port()),
                                                      nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0)
                                   : nullptr;
    HINTERNET request = connection ? HttpOpenRequestW(connection, L"POST", object.c_str(), nullptr,
                                                      nullptr, nullptr, INTERNET_FLAG_RELOAD, 0)
                                   : nullptr;
    const wchar_t headers[] = L"Content-Type: application/octet-stream\r\n";
    bool ok = request && HttpSendRequestW(request, headers, DWORD(-1),
                                          const_cast<char*>(body.data()), DWORD(body.size()));
    DWORD status = 0, size = sizeof status;
    ok = ok &&
         HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr) &&
         status == 200;
    if (request) InternetCloseHandle(request);
    if (connection) InternetCloseHandle(connection);
    if (session) InternetCloseHandle(session);
    return ok;
  }

  int Port() const { return std::atoi(url_.c_str() + url_.rfind(':') + 1); }

  static std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
  }
  // A Unix path on Wine's Z: drive.
  static std::wstring ToWine(const std::string& unix_path) {
    std::wstring out = L"Z:";
    for (const char c : unix_path) out.push_back(c == '/' ? L'\\' : wchar_t(c));
    return out;
  }

  std::string url_;  // http://127.0.0.1:PORT
  std::string token_;  // of the control
  std::string unix_dir_;
  std::wstring dir_;
  HANDLE lease_ = INVALID_HANDLE_VALUE;
};

}  // namespace zeva::testing
