// The installer as a user meets it, under Wine: installed silently into a
// folder of the test's own, its shortcuts read back and followed, the client
// started from them against the demo service, an upgrade over a used
// installation, and the uninstaller registered for the user.
//
// tests/win/installer_test.sh builds the packages for a running demo service
// and hands them over in the environment:
//   ZEVA_SETUP        installer for the service at ZEVA_SERVICE_URL
//   ZEVA_SETUP_NEXT   installer for the same service with other web pages,
//                     as the next release would be
//   ZEVA_NEXT_HOME    the HomePage of that next release
//   ZEVA_TEST_ROOT    an empty folder for the installations
#include <gtest/gtest.h>
#include <windows.h>

// After windows.h, which they build on.
#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/text.h"
#include "client/config.h"
#include "client/text_cipher.h"
#include "framework/inet.h"
#include "resources/version.h"
#include "resources/zeva_ids.h"

namespace zeva::testing {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\ZEVA";

std::wstring Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::wstring(value, value + std::strlen(value)) : std::wstring();
}

bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    Sleep(50);
  }
  return true;
}

// A process of the test's; ended when the test is done with it, on any path.
class Process {
 public:
  bool Start(const std::wstring& program, const std::wstring& arguments,
             const std::wstring& folder = L"") {
    std::wstring command = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info_)) {
      return false;
    }
    CloseHandle(info_.hThread);
    return true;
  }
  // The exit code, or -1 when it did not end within `ms` (it is ended then).
  long Wait(DWORD ms) {
    if (!info_.hProcess || WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return long(code);
  }
  DWORD id() const { return info_.dwProcessId; }
  ~Process() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(info_.hProcess, 1);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hProcess);
  }

 private:
  PROCESS_INFORMATION info_ = {};
};

// A top-level window of process `pid`: the client's main window by its
// property "ZEVA ", or else the one titled `title`.
HWND WaitForWindow(DWORD pid, const wchar_t* title, DWORD ms) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND w = GetTopWindow(nullptr); w && !found; w = GetWindow(w, GW_HWNDNEXT)) {
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          wchar_t text[64] = {};
          GetWindowTextW(w, text, 64);
          if (owner == pid &&
              (title ? std::wstring(text) == title : GetPropW(w, L"ZEVA ") != nullptr)) {
            found = w;
          }
        }
        return found != nullptr;
      },
      ms);
  return found;
}

std::wstring RegistryValue(const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return L"";
  }
  return value;
}

bool Registered() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}
std::wstring DesktopShortcut() { return ShellFolder(CSIDL_DESKTOPDIRECTORY) + L"\\ZEVA.lnk"; }
std::wstring MenuFolder() { return ShellFolder(CSIDL_PROGRAMS) + L"\\ZEVA"; }
std::wstring MenuShortcut() { return MenuFolder() + L"\\ZEVA.lnk"; }

struct Shortcut {
  bool read = false;
  std::wstring target, folder;
};

// What the shell sees in a .lnk file.
Shortcut ReadShortcut(const std::wstring& file) {
  Shortcut out;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return out;
  }
  IPersistFile* persist = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))) {
    wchar_t target[MAX_PATH] = {}, folder[MAX_PATH] = {};
    out.read = SUCCEEDED(persist->Load(file.c_str(), STGM_READ)) &&
               SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) &&
               SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH));
    out.target = target;
    out.folder = folder;
    persist->Release();
  }
  link->Release();
  return out;
}

// Paths compare as Windows compares them.
std::wstring Canonical(const std::wstring& path) {
  std::wstring out = fs::weakly_canonical(fs::path(path)).wstring();
  while (out.size() > 3 && out.back() == L'\\') out.pop_back();
  CharUpperBuffW(out.data(), DWORD(out.size()));
  return out;
}

std::string Utf8(const std::wstring& w) { return Utf16ToUtf8(FromWin(w)); }

std::string Contents(const std::wstring& file) {
  std::ifstream in(fs::path(file), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What is left in a folder, for the failure messages.
std::string Listing(const std::wstring& dir) {
  std::string out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != decltype(it)(); ++it) {
    out += Utf8(it->path().wstring()) + "\n";
  }
  return out;
}

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    setup_ = Env("ZEVA_SETUP");
    next_setup_ = Env("ZEVA_SETUP_NEXT");
    url_ = Utf8(Env("ZEVA_SERVICE_URL"));
    ASSERT_FALSE(setup_.empty() || next_setup_.empty() || url_.empty() ||
                 Env("ZEVA_TEST_ROOT").empty())
        << "run through tests/win/installer_test.sh";
    ASSERT_FALSE(Registered()) << "ZEVA is already installed for this user";
    const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = Env("ZEVA_TEST_ROOT") + L"\\" + std::wstring(name, name + std::strlen(name)) + L"\\ZEVA";
  }

  void TearDown() override {
    // Whatever a failed case left: the user's registration and shortcuts.
    if (Registered()) Uninstall();
    CoUninitialize();
  }

  long Install(const std::wstring& setup) {
    Process installer;
    if (!installer.Start(setup, L"/S /D=" + dir_)) return -2;
    return installer.Wait(120000);
  }

  // As Windows' "uninstall" does: the registered command, silent. The
  // uninstaller copies itself away and returns at once; its last step is to
  // take back the registration.
  bool Uninstall() {
    const std::wstring command = RegistryValue(L"UninstallString");
    if (command.size() < 2 || command.front() != L'"') return false;
    Process uninstaller;
    if (!uninstaller.Start(command.substr(1, command.find(L'"', 1) - 1), L"/S")) return false;
    if (uninstaller.Wait(60000) != 0) return false;
    return WaitFor([] { return !Registered(); }, 60000);
  }

  std::string Config(const char16_t* key) const {
    return Utf16ToUtf8(ReadConfigValue(FromWin(dir_), kConfigSection, key, kConfigFile));
  }

  // A control target carries the service's token (installer_test.sh hands it on).
  std::string Fetch(const std::string& target) {
    WinInetHttpGet http(u"ZEVA-test");
    std::string body;
    const std::string token =
        target.rfind("/control/", 0) == 0 ? "?token=" + Utf8(Env("ZEVA_CONTROL_TOKEN")) : "";
    try {
      if (!http.Open(AsciiToText(url_ + target + token))) return body;
      char buffer[4096];
      for (size_t n; (n = http.Read(buffer, sizeof buffer)) != 0;) body.append(buffer, n);
    } catch (const HttpError&) {
    }
    return body;
  }

  std::wstring setup_, next_setup_, dir_;
  std::string url_;
};

TEST_F(InstallerTest, InstallsTheProgramDirectoryForTheServiceAndUninstallsWithoutTrace) {
  ASSERT_EQ(Install(setup_), 0);

  for (const wchar_t* file :
       {L"ZEVA.exe", L"Patchkin.exe", L"Glimter.exe", L"config.ini", L"update.ini", L"logo.html",
        L"skin\\BB.bmp", L"skin\\BTN_CLS1.bmp", L"Image\\adv.jpg", L"Uninstall.exe"}) {
    EXPECT_GT(fs::exists(dir_ + L"\\" + file) ? fs::file_size(dir_ + L"\\" + file) : 0u, 0u)
        << Utf8(file);
  }
  // The addresses of the service the package was built for; the user's keys
  // start empty.
  EXPECT_EQ(Utf16ToUtf8(DecipherText(Utf8ToUtf16(Config(u"ServerUrl")))), url_ + "/tv");
  EXPECT_EQ(Config(u"UpdateServerListURL"), url_ + "/updates/serverlist.txt");
  for (const char16_t* key : {u"Username", u"Pwd", u"StaticsFlag", u"Volume", u"Mute",
                              u"LastChannel", u"LastChannelName"}) {
    EXPECT_EQ(Config(key), "") << Utf16ToUtf8(key);
  }
  EXPECT_EQ(
      Utf16ToUtf8(ReadConfigValue(FromWin(dir_), kVersionSection, u"softwareversion", kUpdateFile)),
      ZEVA_VERSION_TEXT);

  // Registered for this user, with the folder and a way to remove it.
  EXPECT_EQ(Canonical(RegistryValue(L"InstallLocation")), Canonical(dir_));
  EXPECT_EQ(RegistryValue(L"DisplayVersion"), L"" ZEVA_VERSION_TEXT);
  EXPECT_EQ(RegistryValue(L"UninstallString"), L"\"" + dir_ + L"\\Uninstall.exe\"");

  // Both shortcuts start the client in its folder.
  for (const std::wstring& file : {DesktopShortcut(), MenuShortcut()}) {
    const Shortcut link = ReadShortcut(file);
    ASSERT_TRUE(link.read) << Utf8(file);
    EXPECT_EQ(Canonical(link.target), Canonical(dir_ + L"\\ZEVA.exe")) << Utf8(file);
    EXPECT_EQ(Canonical(link.folder), Canonical(dir_)) << Utf8(file);
  }

  // Followed as the shell would, the desktop shortcut brings up a client that
  // reaches the service and fills its tree.
  {
    const Shortcut link = ReadShortcut(DesktopShortcut());
    Process client;
    ASSERT_TRUE(client.Start(link.target, L"", link.folder));
    HWND main = WaitForWindow(client.id(), nullptr, 60000);
    ASSERT_NE(main, nullptr) << "no main window";
    HWND tree = GetDlgItem(main, IDC_CHANNEL_TREE);
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0; }, 30000))
        << "the channel tree stays empty";
    const std::string log = Fetch("/control/log");
    EXPECT_NE(log.find("/tv/program.action"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(dir_ + L"\\tvchannel.xml"));
  }

  // What the programs write beside the installation goes with it too.
  std::ofstream(fs::path(dir_ + L"\\ZEVA.exe.update")) << "half";
  std::ofstream(fs::path(dir_ + L"\\skin\\BB.bmp.update")) << "half";
  ASSERT_TRUE(Uninstall());
  EXPECT_FALSE(fs::exists(dir_)) << Listing(dir_);
  EXPECT_FALSE(fs::exists(DesktopShortcut()));
  EXPECT_FALSE(fs::exists(MenuFolder()));
}

TEST_F(InstallerTest, UpgradeKeepsTheUsersKeysAndTakesTheNewAddresses) {
  ASSERT_EQ(Install(setup_), 0);
  // As the client writes them: the remembered login, the report's flag, the
  // volume and the channel watched last.
  struct Key {
    const char16_t* name;
    const char16_t* value;
  };
  const Key kept[] = {{u"Username", u"홍길동"},
                      {u"Pwd", u"0123456789abcdef0123456789abcdef"},
                      {u"StaticsFlag", u"TRUE"},
                      {u"Volume", u"35"},
                      {u"Mute", u"1"},
                      {u"LastChannel", u"720"},
                      {u"LastChannelName", u"누리 라이브 24"}};
  for (const Key& key : kept) {
    WriteConfigValue(FromWin(dir_), kConfigSection, key.name, key.value, kConfigFile);
  }

  ASSERT_EQ(Install(next_setup_), 0);
  for (const Key& key : kept) {
    EXPECT_EQ(ReadConfigValue(FromWin(dir_), kConfigSection, key.name, kConfigFile), key.value)
        << Utf16ToUtf8(key.name);
  }
  EXPECT_EQ(Config(u"HomePage"), Utf8(Env("ZEVA_NEXT_HOME")));
  EXPECT_EQ(Utf16ToUtf8(DecipherText(Utf8ToUtf16(Config(u"ServerUrl")))), url_ + "/tv");
  EXPECT_EQ(Canonical(RegistryValue(L"InstallLocation")), Canonical(dir_));

  EXPECT_TRUE(Uninstall());
  EXPECT_FALSE(fs::exists(dir_)) << Listing(dir_);
}

// A program of the installation still running holds its file: the upgrade
// gives up before anything is replaced and says so by its exit code.
TEST_F(InstallerTest, UpgradeRefusesWhileAProgramRuns) {
  ASSERT_EQ(Install(setup_), 0);
  WriteConfigValue(FromWin(dir_), kConfigSection, u"Username", u"viewer", kConfigFile);
  const std::string before = Contents(dir_ + L"\\config.ini");
  {
    Process popup;
    ASSERT_TRUE(popup.Start(dir_ + L"\\Glimter.exe", L"", dir_));
    // Its window shows that it runs from its file.
    ASSERT_NE(WaitForWindow(popup.id(), L"MIRT", 30000), nullptr);
    EXPECT_EQ(Install(next_setup_), 2);
  }
  EXPECT_EQ(Contents(dir_ + L"\\config.ini"), before)
      << "config.ini was replaced by a failed upgrade";
  EXPECT_EQ(Canonical(RegistryValue(L"InstallLocation")), Canonical(dir_));
  EXPECT_TRUE(Uninstall());
  EXPECT_FALSE(fs::exists(dir_)) << Listing(dir_);
}

// A folder the user chose that held files of theirs keeps them.
TEST_F(InstallerTest, UninstallKeepsTheUsersOwnFilesInAFolderTheyChose) {
  fs::create_directories(dir_);
  std::ofstream(fs::path(dir_ + L"\\notes.txt")) << "mine";
  ASSERT_EQ(Install(setup_), 0);
  ASSERT_TRUE(Uninstall());
  EXPECT_TRUE(fs::exists(dir_ + L"\\notes.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zeva::testing
