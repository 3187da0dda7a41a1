// Patchkin.exe end to end under Wine: a program folder laid out in a
// temporary folder, the demo service serving a release through --updates, a
// manifest made by zeva-admin, and the updater's window worked with messages
// as a user would. The files on disk, the processes and the service's
// request log are checked afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/ini.h"
#include "client/text_cipher.h"
#include "framework/handle.h"
#include "framework/process_list.h"
#include "tests/win/demo_service_fixture.h"
#include "tests/win/user_script.h"
#include "updater/pe_version.h"
#include "updater/sha256.h"
#include "updater/win_installed_files.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

// The updater window's caption, matched exactly, and the control ids of its Update button, server
// combo box and log list.
constexpr wchar_t kTitle[] = L"ZEVA 자동업데이트";
constexpr int kUpdateButton = 1005;
constexpr int kServerCombo = 1003;
constexpr int kLogList = 1008;

// Polls every 50 ms until done() holds, for 30 seconds by default; gives false on timeout.
bool WaitFor(const std::function<bool()>& done, DWORD ms = 30000) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    Sleep(50);
  }
  return true;
}

// The whole file as bytes.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
// Creates the parent folders first and replaces any earlier content.
void Write(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
// Sets only the last-write time, to midnight on 1 January of the given year; the SYSTEMTIME fields
// run year, month, weekday, day. It is used to make the installed config.ini and the release's
// readme.txt older.
void SetTime(const fs::path& p, WORD year) {
  HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SYSTEMTIME st = {year, 1, 0, 1, 0, 0, 0, 0};
  FILETIME t = {};
  SystemTimeToFileTime(&st, &t);
  SetFileTime(f, nullptr, nullptr, &t);
  CloseHandle(f);
}

// A copy of an executable with the file and product version of its fixed
// version record raised to 1.5.0.10: the release's newer build.
void CopyWithNewerVersion(const fs::path& from, const fs::path& to) {
  // ASSERT in a void function ends only this function, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  std::string bytes = Read(from);
  ASSERT_TRUE(ReadFixedVersionInfo(bytes)) << from;
  // The record follows its key "VS_VERSION_INFO" (UTF-16) at the next 32-bit
  // boundary of the block, which begins 6 bytes before the key.
  const char16_t key[] = u"VS_VERSION_INFO";
  const std::string key_bytes(reinterpret_cast<const char*>(key), sizeof key);
  // The key text may also stand in the program's data (the PE reader has it).
  size_t record = std::string::npos;
  // Takes the first occurrence of the key whose record carries the expected four bytes; other
  // occurrences in the program's data are skipped.
  for (size_t at = bytes.find(key_bytes); at != std::string::npos && record == std::string::npos;
       at = bytes.find(key_bytes, at + 1)) {
    // The 40 comes from 6 bytes of block header plus 32 bytes of key (15 UTF-16 characters and a
    // terminator), which end at 38, rounded up to the 4-byte boundary at 40.
    if (at >= 6 && bytes.compare(at - 6 + 40, 4, std::string("\xBD\x04\xEF\xFE", 4)) == 0) {
      record = at - 6 + 40;
    }
  }
  ASSERT_NE(record, std::string::npos);
  // high is 0x00010005, that is 1 and 5, and low is 10 with 0 above it, so the version reads
  // 1.5.0.10.
  const uint32_t high = (1u << 16) | 5u, low = 10u;
  // Words 2 and 4 are bytes 8 to 15 and 16 to 23 of the record: the file version and then the
  // product version, high half first.
  for (const size_t word : {2u, 4u}) {
    std::memcpy(&bytes[record + word * 4], &high, 4);
    std::memcpy(&bytes[record + word * 4 + 4], &low, 4);
  }
  Write(to, bytes);
}

std::wstring FileVersion(const fs::path& p) {
  WinInstalledFiles files;
  CUpdateFile installed;
  files.ReadInstalled(Text(FromWin(p.wstring())), &installed);
  return std::wstring(WinView(installed.file_version));
}

// The log as UTF-8 lines, for failure messages.
std::string Lines(const std::vector<std::wstring>& log) {
  std::string all;
  for (const auto& l : log) all += Utf16ToUtf8(FromWin(l)) + "\n";
  return all;
}

// Owns one process handle, and the destructor ends a process that still runs. A default or failed
// Process has no handle: Running gives false and EndsWithin gives true.
class Process {
 public:
  Process() = default;
  Process(const fs::path& exe, const std::wstring& arguments, const fs::path& folder) {
    // The executable is quoted so a path with spaces stays one argument; CreateProcessW may write
    // into command, so it gets the writable buffer.
    std::wstring command = L"\"" + exe.wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &startup, &info)) {
      CloseHandle(info.hThread);
      handle_.Reset(info.hProcess);
      id_ = info.dwProcessId;
    }
  }
  Process(Process&&) = default;
  // A process this test did not start (one the client or the updater did).
  static Process Attach(DWORD id) {
    Process p;
    // Opened only with the rights that Running, EndsWithin and End use; if OpenProcess fails, the
    // handle stays empty.
    p.handle_.Reset(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_INFORMATION,
                                FALSE, id));
    p.id_ = id;
    return p;
  }
  Process& operator=(Process&&) = default;
  ~Process() { End(); }
  bool Running() const { return handle_ && WaitForSingleObject(handle_.Get(), 0) == WAIT_TIMEOUT; }
  bool EndsWithin(DWORD ms) const {
    return !handle_ || WaitForSingleObject(handle_.Get(), ms) == WAIT_OBJECT_0;
  }
  DWORD id() const { return id_; }
  // Its top-level window with exactly this title (the client's main window,
  // with the property "ZEVA ", for none); other programs on the same
  // desktop may show one too.
  HWND Window(const wchar_t* title) const {
    // EnumWindows takes only a plain function, so the captureless lambda gets the search state
    // through the LPARAM.
    struct Search {
      DWORD id;
      const wchar_t* title;
      HWND found;
    } search{id_, title, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<Search*>(p);
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          wchar_t text[64] = {};
          GetWindowTextW(w, text, 64);
          // The caption is read up to 63 characters and compared exactly; a null title matches by
          // the client's window property instead.
          const bool wanted = s->title ? std::wstring(text) == s->title
                                       : GetPropW(w, L"ZEVA ") != nullptr;
          if (owner == s->id && wanted) {
            s->found = w;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  // Terminates with exit code 1 and waits up to 5 seconds for it to be gone.
  void End() {
    if (Running()) {
      TerminateProcess(handle_.Get(), 1);
      WaitForSingleObject(handle_.Get(), 5000);
    }
  }

 private:
  ScopedHandle handle_;
  DWORD id_ = 0;
};

// The processes of that name that run from `folder`: the scenario's own,
// not those of another program on the machine.
std::vector<DWORD> RunningFrom(const wchar_t* name, const fs::path& folder) {
  // Compares the folder of each process's image with `folder` ordinally and without case.
  // Processes that cannot be opened or queried are skipped.
  std::vector<DWORD> ids;
  for (const DWORD id : FindProcessesByName(FromWin(name))) {
    ScopedHandle p(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!p || !QueryFullProcessImageNameW(p.Get(), 0, image, &size)) continue;
    const std::wstring in = fs::path(image).parent_path().wstring();
    if (CompareStringOrdinal(in.c_str(), -1, folder.wstring().c_str(), -1, TRUE) == CSTR_EQUAL) {
      ids.push_back(id);
    }
  }
  return ids;
}

// Ends processes no Process object owns, such as a Glimter.exe started by the update or a client
// the updater restarted.
void EndAllNamedIn(const wchar_t* name, const fs::path& folder) {
  for (const DWORD id : RunningFrom(name, folder)) {
    ScopedHandle p(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    if (!p) continue;
    TerminateProcess(p.Get(), 1);
    WaitForSingleObject(p.Get(), 5000);
  }
}

// The demo service also serves the updates folder, named by its Unix path through --updates, so
// the server list, manifest and release files come over HTTP from it.
class UpdaterE2e : public testing::DemoServiceFixture {
 protected:
  std::wstring ExtraArguments() const override {
    return L" --updates " + Widen(UpdatesUnix());
  }
  std::string UpdatesUnix() const { return unix_dir_ + "/updates"; }

  void SetUp() override {
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    // Layout: program is the installed folder, updates is what the service serves, and updates/rel
    // holds the release's files.
    program_ = fs::path(dir_) / L"program";
    updates_ = fs::path(dir_) / L"updates";
    release_ = updates_ / L"rel";
    const fs::path bin = fs::path(PATCHKIN_EXE_PATH).parent_path();
    // The installed program folder: the client of this release, its updater,
    // its skin, its configuration.
    fs::copy_file(PATCHKIN_EXE_PATH, program_ / L"Patchkin.exe");
    fs::copy_file(STANDIN_EXE_PATH, program_ / L"ZEVA.exe");
    fs::create_directories(program_ / L"skin");
    for (const auto& e : fs::directory_iterator(fs::path(ZEVA_SOURCE_DIR) / "resources" / "skin")) {
      fs::copy_file(e.path(), program_ / L"skin" / e.path().filename());
    }
    // The installed config names the served server list; its last-write time is set to 2005.
    Write(program_ / L"config.ini", "[ZEVA]\r\nUpdateServerListURL=" + url_ +
                                        "/updates/serverlist.txt\r\nHomePage=http://old\r\n");
    SetTime(program_ / L"config.ini", 2005);
    Write(program_ / L"readme.txt", "current");

    // The release: a newer client, a changed configuration entry, a new skin
    // file in a sub-folder, the ad popup to be started, an unchanged file.
    CopyWithNewerVersion(STANDIN_EXE_PATH, release_ / L"ZEVA.exe");
    // The release's config differs from the installed one only in HomePage.
    Write(release_ / L"config.ini", "[ZEVA]\r\nUpdateServerListURL=" + url_ +
                                        "/updates/serverlist.txt\r\nHomePage=http://new\r\n");
    // A file in a sub-folder the program folder lacks, with the bytes of an existing skin bitmap.
    Write(release_ / L"skin" / L"night" / L"NIGHT_N.bmp", Read(program_ / L"skin" / L"UL_N.bmp"));
    fs::copy_file(fs::path(GLIMTER_EXE_PATH), release_ / L"Glimter.exe");
    Write(release_ / L"readme.txt", "current");
    SetTime(release_ / L"readme.txt", 2001);
    // Comment lines and a blank line sit among two name|URL entries. Broken names a manifest that
    // is not served and Good the built one, so the combo box ends with 2 servers.
    Write(updates_ / L"serverlist.txt",
          "; servers of the demo\r\n# another comment\r\n\r\nBroken|" + url_ +
              "/updates/missing.xml\r\nGood|" + url_ + "/updates/manifest.xml\r\n");
  }

  // The updater is ended before the client, then whatever the update started from the program
  // folder, and only after that the service.
  void TearDown() override {
    patchkin_.End();
    client_.End();
    EndAllNamedIn(L"Glimter.exe", program_);
    EndAllNamedIn(L"ZEVA.exe", program_);
    DemoServiceFixture::TearDown();
  }

  // zeva-admin manifest build over the release folder.
  void BuildManifest(const std::wstring& extra = L"") {
    // zeva-admin's standard output is redirected into manifest.xml. The handle is made inheritable
    // and bInheritHandles is TRUE so the child can write to it. The extra arguments go before the
    // release folder.
    const fs::path out = updates_ / L"manifest.xml";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    ScopedFile file(CreateFileW(out.c_str(), GENERIC_WRITE, 0, &inherit, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    std::wstring command = L"\"" + fs::path(ZEVA_ADMIN_EXE_PATH).wstring() +
                           L"\" manifest build --url-base " + Widen(url_) +
                           L"/updates/rel --execute Glimter.exe" + extra + L" \"" +
                           release_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                               nullptr, nullptr, &startup, &info));
    CloseHandle(info.hThread);
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    // Starts at 1, so a failed GetExitCodeProcess does not pass as exit 0.
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    ASSERT_EQ(code, 0u);
  }

  // Waits until a ZEVA.exe running from the program folder shows up.
  void StartClient() {
    client_ = Process(program_ / L"ZEVA.exe", L"", program_);
    ASSERT_TRUE(WaitFor([&] { return !RunningFrom(L"ZEVA.exe", program_).empty(); }));
  }
  void StartPatchkin(const std::wstring& arguments = L"") {
    patchkin_ = Process(program_ / L"Patchkin.exe", arguments, program_);
    // Sets window_, which Log, ServerCount and ClickUpdate all read, so this must come before
    // them.
    ASSERT_TRUE(WaitFor([&] { return (window_ = patchkin_.Window(kTitle)) != nullptr; }))
        << "no updater window";
  }
  std::vector<std::wstring> Log() const {
    std::vector<std::wstring> lines;
    // Lines of 512 characters or more are skipped, and each kept line loses its first 9
    // characters, the time stamp.
    HWND list = GetDlgItem(window_, kLogList);
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      wchar_t text[512] = {};
      if (SendMessageW(list, LB_GETTEXTLEN, i, 0) >= 512) continue;
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      lines.push_back(std::wstring(text).substr(9));  // without "hh:mm:ss "
    }
    return lines;
  }
  // True once any line equals `line` exactly.
  bool WaitForLine(const std::wstring& line, DWORD ms = 30000) {
    return WaitFor(
        [&] {
          for (const auto& l : Log()) {
            if (l == line) return true;
          }
          return false;
        },
        ms);
  }
  int ServerCount() const {
    return int(SendMessageW(GetDlgItem(window_, kServerCombo), CB_GETCOUNT, 0, 0));
  }
  // Posts the BN_CLICKED that a click on the Update button sends its parent.
  void ClickUpdate() {
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(kUpdateButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window_, kUpdateButton)));
  }
  std::string RequestLog() { return Fetch("/control/log"); }
  // A screenshot with the updater's window above the programs it started.
  void Shot(const char* name) {
    // Does nothing unless ZEVA_SHOTS_DIR is set; the window is topmost only for the screenshot.
    if (!std::getenv("ZEVA_SHOTS_DIR")) return;
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Sleep(300);
    testing::Screenshot(name);
    SetWindowPos(window_, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }

  fs::path program_, updates_, release_;
  Process client_, patchkin_;
  HWND window_ = nullptr;
};

TEST_F(UpdaterE2e, UpdateStopsTheClientInstallsWhatIsOutOfDateAndRestartsTheNewClient) {
  ASSERT_NO_FATAL_FAILURE(BuildManifest());
  ASSERT_NO_FATAL_FAILURE(StartClient());
  ASSERT_NO_FATAL_FAILURE(StartPatchkin());
  // The two server entries; the comment lines and the blank line give none.
  ASSERT_TRUE(WaitFor([&] { return ServerCount() == 2; }));
  ClickUpdate();
  ASSERT_TRUE(WaitForLine(L"업데이트 완성.", 60000));
  Shot("updater-done");
  // The update terminates the running client; it should have ended within 5 seconds.
  EXPECT_TRUE(client_.EndsWithin(5000)) << "the running client was not terminated";

  const std::vector<std::wstring> expected = {
      L"서버리스트 할당중... ",
      L"서버리스트 할당 성공. 총 2개의 사용가능한 서버가 있습니다. ",
      L"연결중... ：Good",
      L"서버리스트 할당 성공：Good",
  };
  const auto log = Log();
  ASSERT_GE(log.size(), expected.size() + 2);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(log[i], expected[i]) << i;
  // Four files are out of date: Glimter.exe, ZEVA.exe, config.ini and NIGHT_N.bmp. readme.txt has
  // the same bytes and is older in the release.
  EXPECT_TRUE(log[4].starts_with(L"파일 총개수: 4, 총길이를 업데이트해야 됩니다: ")) << log[4];
  // Each file's start line comes before its download line.
  for (const wchar_t* name : {L"Glimter.exe", L"ZEVA.exe", L"config.ini", L"NIGHT_N.bmp"}) {
    const std::wstring started = L"파일 업데이트...：" + std::wstring(name);
    const std::wstring done = L"파일 다운로드 성공 [" + std::wstring(name) + L"]";
    const auto s = std::find(log.begin(), log.end(), started), d = std::find(log.begin(), log.end(), done);
    EXPECT_NE(s, log.end()) << started;
    EXPECT_NE(d, log.end()) << done;
    EXPECT_LT(s - log.begin(), d - log.begin()) << done;
  }
  EXPECT_EQ(log.back(), L"업데이트 완성.");

  EXPECT_EQ(FileVersion(program_ / L"ZEVA.exe"), L"1.5.0.10");
  EXPECT_EQ(Read(program_ / L"config.ini"), Read(release_ / L"config.ini"));
  EXPECT_EQ(Read(program_ / L"skin" / L"night" / L"NIGHT_N.bmp"),
            Read(release_ / L"skin" / L"night" / L"NIGHT_N.bmp"));
  EXPECT_EQ(Read(program_ / L"Glimter.exe"), Read(release_ / L"Glimter.exe"));
  EXPECT_TRUE(WaitFor([&] { return !RunningFrom(L"Glimter.exe", program_).empty(); }, 10000))
      << "Glimter.exe was not started";
  const std::string requests = RequestLog();
  // readme.txt is never requested, while the newer ZEVA.exe is.
  EXPECT_EQ(requests.find("/updates/rel/readme.txt"), std::string::npos);
  EXPECT_NE(requests.find("/updates/rel/ZEVA.exe"), std::string::npos);

  // Closing the window ends the updater, which starts the client: the new one.
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(patchkin_.EndsWithin(10000));
  EXPECT_TRUE(WaitFor([&] { return !RunningFrom(L"ZEVA.exe", program_).empty(); }, 10000))
      << "the client was not started again";
}

// The real client: its caption's AUTO button starts the updater, the update
// stops it, and the updater's exit starts the new client.
TEST_F(UpdaterE2e, TheClientsAutoButtonLeadsToTheNewClient) {
  const fs::path resources = fs::path(ZEVA_SOURCE_DIR) / "resources";
  fs::copy_file(resources / "logo.html", program_ / L"logo.html");
  fs::copy_file(resources / "logo.png", program_ / L"logo.png");
  fs::remove(program_ / L"ZEVA.exe");  // the stand-in
  fs::copy_file(ZEVA_EXE_PATH, program_ / L"ZEVA.exe");
  ASSERT_NO_FATAL_FAILURE(CopyWithNewerVersion(ZEVA_EXE_PATH, release_ / L"ZEVA.exe"));
  const Text url = AsciiToText(url_);
  // Both configs point at the service, so the real client can fill its tree.
  for (const fs::path& folder : {program_, release_}) {
    const Text config = Text(FromWin((folder / L"config.ini").wstring()));
    WriteIniValue(config, u"ZEVA", u"ServerUrl", EncipherText(url + u"/tv"));
    WriteIniValue(config, u"ZEVA", u"TvProgram", u"program.action?type=3");
    WriteIniValue(config, u"ZEVA", u"CommitServerAddress", url + u"/tv/statics.action?type=3");
    WriteIniValue(config, u"ZEVA", u"StaticsFlag", u"TRUE");
  }
  // Writing the values changed the installed config's time, so it is set back to 2005 after them.
  SetTime(program_ / L"config.ini", 2005);
  ASSERT_NO_FATAL_FAILURE(BuildManifest());

  client_ = Process(program_ / L"ZEVA.exe", L"", program_);
  HWND main = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (main = client_.Window(nullptr)) != nullptr; }, 30000))
      << "no client window";
  Sleep(1000);  // its frame painted once, so the caption items have their places
  RECT frame = {};
  GetWindowRect(main, &frame);
  // Non-client mouse messages carry screen coordinates, so the point is taken from the frame's
  // rectangle.
  const LPARAM on_auto = MAKELPARAM(frame.right - 154 + 10, frame.top + 12);
  PostMessageW(main, WM_NCLBUTTONDOWN, HTCAPTION, on_auto);
  PostMessageW(main, WM_NCLBUTTONUP, HTCAPTION, on_auto);
  DWORD updater = 0;
  ASSERT_TRUE(WaitFor([&] {
    const auto ids = RunningFrom(L"Patchkin.exe", program_);
    if (ids.empty()) return false;
    updater = ids.front();
    return true;
  })) << "the AUTO button started no updater";
  // The client started this updater, so the test only attaches to it by id.
  patchkin_ = Process::Attach(updater);
  ASSERT_TRUE(WaitFor([&] { return (window_ = patchkin_.Window(kTitle)) != nullptr; }));
  ASSERT_TRUE(WaitFor([&] { return ServerCount() == 2; }));
  ClickUpdate();
  ASSERT_TRUE(WaitForLine(L"업데이트 완성.", 60000)) << Lines(Log());
  EXPECT_TRUE(client_.EndsWithin(5000)) << "the client was not terminated";
  const auto log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), L"파일 다운로드 성공 [ZEVA.exe]"), log.end())
      << Lines(log);
  EXPECT_EQ(FileVersion(program_ / L"ZEVA.exe"), L"1.5.0.10");

  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(patchkin_.EndsWithin(10000));
  DWORD restarted = 0;
  ASSERT_TRUE(WaitFor([&] {
    const auto ids = RunningFrom(L"ZEVA.exe", program_);
    if (ids.empty()) return false;
    restarted = ids.front();
    return true;
  })) << "the client was not started again";
  Process again = Process::Attach(restarted);
  EXPECT_TRUE(WaitFor([&] { return again.Window(nullptr) != nullptr; }, 30000))
      << "the new client shows no main window";
}

TEST_F(UpdaterE2e, ABrokenServerLogsItsErrorAndLeavesEveryFile) {
  ASSERT_NO_FATAL_FAILURE(BuildManifest());
  const std::string config = Read(program_ / L"config.ini");
  ASSERT_NO_FATAL_FAILURE(StartPatchkin());
  ASSERT_TRUE(WaitFor([&] { return ServerCount() == 2; }));
  // The sorted combo box has "Broken" first.
  PostMessageW(GetDlgItem(window_, kServerCombo), CB_SETCURSEL, 0, 0);
  ClickUpdate();
  const std::wstring line =
      L"서버파일 할당 실패. 기타 다른 서버에 연결하여 시도해 보십시오.：Broken";
  ASSERT_TRUE(WaitForLine(line));
  // The error line is the last, so nothing follows it; the files and version below stay as
  // installed.
  EXPECT_EQ(Log().back(), line);
  EXPECT_EQ(Read(program_ / L"config.ini"), config);
  EXPECT_EQ(FileVersion(program_ / L"ZEVA.exe"), L"1.5.0.2");
  EXPECT_FALSE(fs::exists(program_ / L"Glimter.exe"));
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(patchkin_.EndsWithin(10000));
  // The client is started at every exit, after an error too.
  EXPECT_TRUE(WaitFor([&] { return !RunningFrom(L"ZEVA.exe", program_).empty(); }, 10000));
}

TEST_F(UpdaterE2e, WithoutAServerListUrlTheUsageIsShownAndTheClientStillStarts) {
  // The config lacks UpdateServerListURL and the argument lacks "auto", so the updater shows its
  // usage message and fetches nothing.
  Write(program_ / L"config.ini", "[ZEVA]\r\nHomePage=http://old\r\n");
  // A URL on its own is no usable command line either.
  patchkin_ = Process(program_ / L"Patchkin.exe", Widen(url_) + L"/updates/serverlist.txt",
                      program_);
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = patchkin_.Window(L"시스템 알림글 ")) != nullptr; }))
      << "no usage message";
  // The text of a message box is its static control 0xFFFF.
  wchar_t text[256] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 256);
  EXPECT_EQ(std::wstring(text),
            L"전송 서버의 리스트계수 \n 타입을 입력하십시오: PatchkinClient.exe "
            L"http://../..serverlist.txt auto");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(patchkin_.EndsWithin(10000));
  EXPECT_TRUE(WaitFor([&] { return !RunningFrom(L"ZEVA.exe", program_).empty(); }, 10000));
  // The request log holds no request for the server list.
  EXPECT_EQ(Fetch("/control/log").find("serverlist.txt"), std::string::npos);
}

TEST_F(UpdaterE2e, AutoOnTheCommandLineUpdatesWithoutAClick) {
  ASSERT_NO_FATAL_FAILURE(BuildManifest());
  // With "auto" the update starts without a click; StartPatchkin still sets window_ for
  // WaitForLine.
  ASSERT_NO_FATAL_FAILURE(StartPatchkin(Widen(url_) + L"/updates/serverlist.txt auto"));
  ASSERT_TRUE(WaitForLine(L"업데이트 완성.", 60000));
  EXPECT_EQ(FileVersion(program_ / L"ZEVA.exe"), L"1.5.0.10");
}

TEST_F(UpdaterE2e, TheRunningUpdaterCannotReplaceItself) {
  // The release carries a newer updater that the running one must fail to replace.
  ASSERT_NO_FATAL_FAILURE(CopyWithNewerVersion(PATCHKIN_EXE_PATH, release_ / L"Patchkin.exe"));
  ASSERT_NO_FATAL_FAILURE(BuildManifest());
  ASSERT_NO_FATAL_FAILURE(StartPatchkin(Widen(url_) + L"/updates/serverlist.txt auto"));
  ASSERT_TRUE(WaitForLine(L"업데이트 완성.", 60000)) << Lines(Log());
  const auto log = Log();
  EXPECT_NE(std::find(log.begin(), log.end(), L"파일삭제 실패 [Patchkin.exe]"), log.end())
      << Lines(log);
  EXPECT_EQ(FileVersion(program_ / L"Patchkin.exe"), L"1.5.0.2");
  // The failed replacement leaves no .update file behind.
  EXPECT_FALSE(fs::exists(program_ / L"Patchkin.exe.update"));  // fetched anew next time
}

TEST_F(UpdaterE2e, AFileThatIsNotTheOneTheManifestNamesIsNotInstalled) {
  ASSERT_NO_FATAL_FAILURE(BuildManifest());
  // Changed on the server after the manifest was made, at the same length:
  // its digest no longer fits.
  Write(release_ / L"config.ini", "[ZEVA]\r\nUpdateServerListURL=" + url_ +
                                      "/updates/serverlist.txt\r\nHomePage=http://bad\r\n");
  // "bad" has the length of "new", so only the digest differs; the installed copy must stay as it
  // is.
  const std::string config = Read(program_ / L"config.ini");
  ASSERT_NO_FATAL_FAILURE(StartPatchkin(Widen(url_) + L"/updates/serverlist.txt auto"));
  ASSERT_TRUE(WaitForLine(L"업데이트 완성.", 60000));
  const auto log = Log();
  // That one file fails with error 11, and the rest of the update goes on.
  EXPECT_NE(std::find(log.begin(), log.end(), L"파일 다운로드 실패 [config.ini], 오류 코드 [11]"),
            log.end());
  EXPECT_EQ(Read(program_ / L"config.ini"), config);
  EXPECT_FALSE(fs::exists(program_ / L"config.ini.update"));
  EXPECT_EQ(FileVersion(program_ / L"ZEVA.exe"), L"1.5.0.10");  // the others went on
}

// The job stops writing after the chunk it is reading. Closing the request
// afterwards is WinInet's: Wine's reads what is left of the body before it
// lets the connection go, so the process ends once that is done.
TEST_F(UpdaterE2e, ClosingTheWindowDuringALargeDownloadStopsIt) {
  // A 64 MiB file, so the close arrives while the download runs.
  constexpr size_t kSize = 64 * 1024 * 1024;
  Write(release_ / L"big.bin", std::string(kSize, 'z'));
  ASSERT_NO_FATAL_FAILURE(BuildManifest());
  ASSERT_NO_FATAL_FAILURE(StartPatchkin(Widen(url_) + L"/updates/serverlist.txt auto"));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(program_ / L"big.bin.update"); }, 60000));
  // More than a twentieth of the size, about 3.2 MiB, is already on disk before the close.
  ASSERT_TRUE(WaitFor([&] { return fs::file_size(program_ / L"big.bin.update") > kSize / 20; }));
  Shot("updater-downloading");
  PostMessageW(window_, WM_CLOSE, 0, 0);
  // Up to 60 seconds, since WinInet under Wine reads the rest of the body before the process ends.
  EXPECT_TRUE(patchkin_.EndsWithin(60000)) << "the updater did not end";
  // Neither the partial .update file nor the installed file is left.
  EXPECT_FALSE(fs::exists(program_ / L"big.bin.update"));  // no half file stays
  EXPECT_FALSE(fs::exists(program_ / L"big.bin"));
}

}  // namespace
}  // namespace zeva
