// The updater window against the real demo service: the server list in the
// sorted combo box, the update command, the log lines in order with their
// codes, the bars, the files installed, failures, and closing mid-download.
#include "updater/patchkin_dlg.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "resources/patchkin_ids.h"
#include "tests/win/demo_service_fixture.h"
#include "tests/win/updater_job_support.h"
#include "updater/job_errors.h"
#include "updater/sha256.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::PumpUntil;

// Fixture opening the updater dialog over the program directory, with the server list on the demo
// service. on_log records each log line, minus its time, and its code in arrival order, so tests
// compare the whole sequence.
class PatchkinDlgTest : public testing::DemoServiceFixture {
 protected:
  void TearDown() override {
    // The dialog goes first, so its jobs are cancelled and waited for while the service still
    // runs.
    dialog_.reset();
    DemoServiceFixture::TearDown();
  }
  void Open(bool auto_update = false) {
    dialog_ = std::make_unique<CPatchkinDlg>(
        PatchkinSettings{ProgramDirectory(), AsciiToText(url_ + "/updates/serverlist.txt"),
                         auto_update});
    dialog_->on_log = [this](const Text& line, uint32_t code) {
      // 9 characters: "hh:mm:ss" and its space.
      lines_.push_back(line.substr(9));  // without "hh:mm:ss "
      codes_.push_back(code);
    };
    ASSERT_TRUE(dialog_->Create());
  }
  bool WaitForLine(const Text& text, DWORD ms = 20000) {
    return PumpUntil(
        [&] {
          for (const Text& l : lines_) {
            if (l == text) return true;
          }
          return false;
        },
        ms);
  }
  // Pumps until the queue is empty and the controls are back.
  bool WaitIdle() {
    // Both conditions are needed: the Update button is also disabled while the list loads, not
    // only while jobs are queued.
    return PumpUntil([&] {
      return dialog_->QueuedJobs() == 0 && IsWindowEnabled(dialog_->Item(IDC_UPDATE_BUTTON));
    });
  }
  std::vector<Text> ComboEntries() const {
    std::vector<Text> names;
    HWND combo = dialog_->Item(IDC_SERVER_COMBO);
    const int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      names.emplace_back(FromWin(text));
    }
    return names;
  }
  Text Selected() const {
    HWND combo = dialog_->Item(IDC_SERVER_COMBO);
    const LRESULT i = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // "(none)" when the combo has no selection.
    if (i == CB_ERR) return u"(none)";
    wchar_t text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    return Text(FromWin(text));
  }
  // Progress bar position; a finished update leaves 100.
  int Bar(UINT id) const { return int(SendMessageW(dialog_->Item(id), PBM_GETPOS, 0, 0)); }
  fs::path Program(const std::wstring& name) const {
    return fs::path(std::wstring(WinView(ProgramDirectory()))) / name;
  }
  // Binary and truncating, so files hold exactly the given bytes.
  static void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ServerList(const std::string& utf8) {
    // The list is served in the thread's ANSI code page, converted from UTF-8.
    return TextToAnsi(Utf8ToUtf16(utf8), AnsiScope::kThread);
  }

  std::unique_ptr<CPatchkinDlg> dialog_;
  std::vector<Text> lines_;
  std::vector<uint32_t> codes_;
};

TEST_F(PatchkinDlgTest, ServersFillTheSortedComboAndTheLastReadIsSelected) {
  // A ';' comment, an entry with an empty name and trailing blanks around a name. Two servers
  // remain, trimmed. The combo sorts 가 before 나 although 가 comes last in the file, and the last
  // entry read is selected.
  ASSERT_TRUE(Script("serverlist.txt",
                     ServerList("; 주석\r\n나 서버|" + url_ + "/b.xml\r\n|x\r\n가 서버 | " + url_ +
                                "/a.xml \r\n")));
  Open();
  EXPECT_EQ(dialog_->GetText(), u"ZEVA 자동업데이트");
  EXPECT_EQ(dialog_->ItemText(IDC_SERVER_LABEL), u"서버 선택: ");
  EXPECT_EQ(dialog_->ItemText(IDC_TOTAL_LABEL), u"업데이트 완성: ");
  EXPECT_EQ(dialog_->ItemText(IDC_CURRENT_LABEL), u"현재 진도: ");
  EXPECT_FALSE(IsWindowEnabled(dialog_->Item(IDC_UPDATE_BUTTON)));  // while the list loads
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_, (std::vector<Text>{u"서버리스트 할당중... ",
                                       u"서버리스트 할당 성공. 총 2개의 사용가능한 서버가 있습니다. "}));
  EXPECT_EQ(ComboEntries(), (std::vector<Text>{u"가 서버", u"나 서버"}));
  EXPECT_EQ(Selected(), u"가 서버");
  // The log selects its newest line.
  HWND log = dialog_->Item(IDC_LOG_LIST);
  // Index 1: the second of the two log lines.
  EXPECT_EQ(SendMessageW(log, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(IsWindowEnabled(dialog_->Item(IDC_SERVER_COMBO)));
  // The exit button sits where the skin expects it, in client pixels.
  RECT exit = {};
  GetWindowRect(dialog_->Item(IDOK), &exit);
  POINT origin{exit.left, exit.top};
  ScreenToClient(dialog_->hwnd(), &origin);
  // The exit button at client (220, 220) and 75 pixels wide.
  EXPECT_EQ(origin.x, 220);
  EXPECT_EQ(origin.y, 220);
  EXPECT_EQ(exit.right - exit.left, 75);
}

TEST_F(PatchkinDlgTest, AListWithoutServersAndAnUpdateWithoutSelectionLogNothingElse) {
  // The list fetch fails with 404, so its lines are never used and the combo stays empty.
  ASSERT_TRUE(Script("serverlist.txt", "|only\r\nno bar\r\n", "status=404"));
  Open();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_, (std::vector<Text>{u"서버리스트 할당중... ", u"서버리스트 할당 실패! "}));
  EXPECT_TRUE(ComboEntries().empty());
  dialog_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UPDATE_BUTTON, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog_->Item(IDC_UPDATE_BUTTON)));
  // A predicate that never holds: just 300 ms of pumping to let any reaction appear.
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(lines_.size(), 2u);
}

TEST_F(PatchkinDlgTest, AutoUpdateInstallsWhatIsOutOfDateAndLogsEveryStepInOrder) {
  Write(Program(L"current.txt"), "same");
  Write(Program(L"old.txt"), "old");
  // old.txt gets a 2001 write time, older than the manifest's time, so it is updated.
  FILETIME old_time = {};
  {
    // Installed a long time ago: the manifest's time is newer.
    HANDLE f = CreateFileW(Program(L"old.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    SYSTEMTIME st = {2001, 1, 0, 1, 0, 0, 0, 0};
    SystemTimeToFileTime(&st, &old_time);
    SetFileTime(f, nullptr, nullptr, &old_time);
    CloseHandle(f);
  }
  const std::string skin(3000, 's');
  // current.txt matches its digest and is neither fetched nor counted. old.txt is out of date.
  // NEW.bmp is missing and goes under skin\night, creating the folder.
  const std::string manifest =
      "<?xml version=\"1.0\"?><Manifest>"
      "<File><FileName>current.txt</FileName><Sha256>" +
      Sha256Hex("same") +
      "</Sha256></File>"
      "<File><FileName>old.txt</FileName><Length>3</Length><FileDateLow>0</FileDateLow>"
      "<FileDateHigh>40000000</FileDateHigh><URL>" +
      url_ + "/rel/old.txt</URL><Sha256>" + Sha256Hex("new") +
      "</Sha256></File>"
      "<File><FileName>NEW.bmp</FileName><LocalPath>skin\\night</LocalPath><Length>3000</Length>"
      "<URL>" +
      url_ + "/rel/NEW.bmp</URL><Sha256>" + Sha256Hex(skin) +
      "</Sha256></File>"
      "</Manifest>";
  ASSERT_TRUE(Script("serverlist.txt", "ZEVA|" + url_ + "/updates/manifest.xml\n"));
  ASSERT_TRUE(Script("manifest.xml", manifest));
  ASSERT_TRUE(Script("old.txt", "new"));
  ASSERT_TRUE(Script("NEW.bmp", skin));
  Open(/*auto_update=*/true);
  ASSERT_TRUE(WaitForLine(u"업데이트 완성."));
  EXPECT_EQ(lines_, (std::vector<Text>{
                        u"서버리스트 할당중... ",
                        u"서버리스트 할당 성공. 총 1개의 사용가능한 서버가 있습니다. ",
                        u"연결중... \uFF1AZEVA",
                        u"서버리스트 할당 성공\uFF1AZEVA",
                        u"파일 총개수: 2, 총길이를 업데이트해야 됩니다: 2 KB",
                        u"파일 업데이트...\uFF1Aold.txt",
                        u"파일 다운로드 성공 [old.txt]",
                        u"파일 업데이트...\uFF1ANEW.bmp",
                        u"파일 다운로드 성공 [NEW.bmp]",
                        u"업데이트 완성.",
                    }));
  EXPECT_EQ(Read(Program(L"old.txt")), "new");
  EXPECT_EQ(Read(Program(L"skin\\night\\NEW.bmp")), skin);
  EXPECT_EQ(Read(Program(L"current.txt")), "same");
  EXPECT_EQ(Bar(IDC_TOTAL_PROGRESS), 100);
  EXPECT_EQ(Bar(IDC_CURRENT_PROGRESS), 100);
  // Progress messages were posted during the downloads, at least three.
  EXPECT_GE(dialog_->progress_messages(), 3u);
  ASSERT_TRUE(WaitIdle());
  // The files were asked for one after another, after the manifest.
  const std::string log = Fetch("/control/log");
  // First positions in the log: manifest before old.txt before NEW.bmp, one file after another.
  const size_t m = log.find("/updates/manifest.xml"), a = log.find("/rel/old.txt"),
               b = log.find("/rel/NEW.bmp");
  EXPECT_LT(m, a);
  EXPECT_LT(a, b);
  EXPECT_EQ(log.find("current.txt"), std::string::npos);
}

TEST_F(PatchkinDlgTest, AManifestThatCannotBeFetchedLogsItsTextAndTheServer) {
  ASSERT_TRUE(Script("serverlist.txt", "Broken|" + url_ + "/updates/missing.xml\n"));
  ASSERT_TRUE(Script("missing.xml", "", "status=404"));
  Open(/*auto_update=*/true);
  ASSERT_TRUE(WaitForLine(u"서버파일 할당 실패. 기타 다른 서버에 연결하여 시도해 보십시오.\uFF1ABroken"));
  // The failed fetch's line carries code 6.
  EXPECT_EQ(codes_.back(), 6u);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_.back(), u"서버파일 할당 실패. 기타 다른 서버에 연결하여 시도해 보십시오.\uFF1ABroken");

  // A manifest that is no XML: only the line of its arrival.
  lines_.clear();
  ASSERT_TRUE(Script("missing.xml", "<not xml"));
  // Updating again against the same selected server, now with unparseable XML.
  dialog_->OnUpdate();
  ASSERT_TRUE(WaitIdle());
  // No error line follows for a manifest that is no XML.
  EXPECT_EQ(lines_, (std::vector<Text>{u"연결중... \uFF1ABroken", u"서버리스트 할당 성공\uFF1ABroken"}));
}

TEST_F(PatchkinDlgTest, ClosingDuringADownloadStopsItAfterTheCurrentChunk) {
  // 8 MB at 2 MB a second: the window is closed well before the end.
  const std::string big(8 * 1024 * 1024, 'b');
  ASSERT_TRUE(Script("serverlist.txt", "S|" + url_ + "/updates/manifest.xml\n"));
  ASSERT_TRUE(Script("manifest.xml",
                     "<m><File><FileName>big.bin</FileName><Length>8388608"
                     "</Length><URL>" +
                         url_ + "/rel/big.bin</URL><Sha256>" + Sha256Hex(big) +
                         "</Sha256></File></m>"));
  // 2 000 000 bytes a second, so 8 MiB takes about 4.2 s.
  ASSERT_TRUE(Script("big.bin", big, "rate=2000000"));
  Open(/*auto_update=*/true);
  // More than 10 progress messages: the download is under way.
  ASSERT_TRUE(PumpUntil([&] { return dialog_->progress_messages() > 10; }));
  // At most one job runs at a time.
  EXPECT_LE(dialog_->running_jobs(), 1u);
  dialog_->DestroyWindow();
  dialog_.reset();                                       // cancels the job and waits for its worker
  // The partial download, named with ".update", is removed on cancel.
  EXPECT_FALSE(fs::exists(Program(L"big.bin.update")));  // no half file stays
  EXPECT_FALSE(fs::exists(Program(L"big.bin")));
}

// Signed by the demo key, each entry with its digest: the updater fetches
// only what stays inside the program folder under a plain name.
TEST_F(PatchkinDlgTest, EntriesThatLeaveTheProgramFolderAreNeitherWrittenNorRun) {
  // Five entries share one URL. Three paths are refused: a LocalPath leaving the folder, a
  // FileName climbing out, and a device name. One entry has no digest. Only good.txt is fetched,
  // and refusals do not stop the rest.
  const std::string body = "genuine";
  const std::string sha = "<Sha256>" + Sha256Hex(body) + "</Sha256>";
  const auto entry = [&](const std::string& inner) {
    return "<File>" + inner + "<URL>" + url_ + "/rel/f.bin</URL></File>";
  };
  ASSERT_TRUE(Script("serverlist.txt", "S|" + url_ + "/updates/manifest.xml\n"));
  ASSERT_TRUE(Script("manifest.xml",
                     "<m>" +
                         entry("<FileName>x.exe</FileName><LocalPath>..\\escape</LocalPath>"
                               "<Execute>YES</Execute>" +
                               sha) +
                         entry("<FileName>..\\..\\x.txt</FileName><Register>YES</Register>" + sha) +
                         entry("<FileName>NUL.txt</FileName>" + sha) +
                         entry("<FileName>bare.txt</FileName>") +
                         entry("<FileName>good.txt</FileName>" + sha) + "</m>"));
  ASSERT_TRUE(Script("f.bin", body));
  Open(/*auto_update=*/true);
  ASSERT_TRUE(WaitForLine(u"업데이트 완성."));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_, (std::vector<Text>{
                        u"서버리스트 할당중... ",
                        u"서버리스트 할당 성공. 총 1개의 사용가능한 서버가 있습니다. ",
                        u"연결중... \uFF1AS",
                        u"서버리스트 할당 성공\uFF1AS",
                        u"허용되지 않는 파일 경로 [x.exe]",
                        u"허용되지 않는 파일 경로 [..\\..\\x.txt]",
                        u"허용되지 않는 파일 경로 [NUL.txt]",
                        u"파일 검증값 없음 [bare.txt]",
                        u"파일 총개수: 1, 총길이를 업데이트해야 됩니다: 0 KB",
                        u"파일 업데이트...\uFF1Agood.txt",
                        u"파일 다운로드 성공 [good.txt]",
                        u"업데이트 완성.",
                    }));
  // Index 4 is the first refusal line.
  EXPECT_EQ(codes_[4], uint32_t{kEntryRefused});
  EXPECT_EQ(Read(Program(L"good.txt")), body);
  const fs::path program = Program(L"");
  // Nothing appeared above the program folder, where the refused paths lead.
  for (const fs::path& p : {program.parent_path() / L"escape", program.parent_path() / L"x.exe",
                            program.parent_path().parent_path() / L"x.txt"}) {
    EXPECT_FALSE(fs::exists(p)) << p.string();
  }
  // Only the good entry was asked for, once.
  const std::string log = Fetch("/control/log");
  const size_t first = log.find("/rel/f.bin");
  EXPECT_NE(first, std::string::npos);
  // All entries share the URL, so a single request proves only good.txt was fetched.
  EXPECT_EQ(log.find("/rel/f.bin", first + 1), std::string::npos);
  // No ".update" file remains anywhere in the folder.
  for (const auto& e : fs::directory_iterator(program)) {
    EXPECT_NE(e.path().extension(), L".update") << e.path().string();
  }
}

TEST_F(PatchkinDlgTest, AManifestOfMoreEntriesThanAnyReleaseIsRefusedAndNothingFetched) {
  // Signed, each entry with its digest, every entry a file that is missing.
  const std::string entry = "<File><FileName>f.txt</FileName><LocalPath>many</LocalPath><URL>" +
                            url_ + "/rel/f.txt</URL><Sha256>" + Sha256Hex("f") + "</Sha256></File>";
  std::string manifest = "<m>";
  // kMaxManifestEntries + 1 entries: one over the limit.
  for (size_t i = 0; i <= kMaxManifestEntries; ++i) manifest += entry;
  ASSERT_TRUE(Script("serverlist.txt", "S|" + url_ + "/updates/manifest.xml\n"));
  ASSERT_TRUE(Script("manifest.xml", manifest + "</m>"));
  ASSERT_TRUE(Script("f.txt", "f"));
  Open(/*auto_update=*/true);
  // Up to 60 s for the oversized manifest to be received and checked.
  ASSERT_TRUE(PumpUntil([&] { return lines_.size() >= 5; }, 60000));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_, (std::vector<Text>{
                        u"서버리스트 할당중... ",
                        u"서버리스트 할당 성공. 총 1개의 사용가능한 서버가 있습니다. ",
                        u"연결중... \uFF1AS",
                        u"서버리스트 할당 성공\uFF1AS",
                        u"업데이트 목록 파일 수 초과 (최대 10000개)\uFF1AS",
                    }));
  EXPECT_EQ(codes_.back(), uint32_t{kTooManyEntries});
  EXPECT_EQ(Fetch("/control/log").find("/rel/"), std::string::npos);
  // Refused before any folder is made for its entries.
  EXPECT_FALSE(fs::exists(Program(L"many")));  // not even its folder
}

TEST_F(PatchkinDlgTest, AManifestWithoutAValidSignatureFetchesNothing) {
  // The same manifest text for every port, signed by a key that is not the
  // updater's (r and s of an ECDSA P-256 signature).
  const std::string fixed =
      "<m><File><FileName>x.txt</FileName><URL>http://127.0.0.1:1/x.txt</URL><Sha256>"
      "0000000000000000000000000000000000000000000000000000000000000000</Sha256></File></m>";
  std::string other_key_signature;
  const char* hex =
      "E3C222E0FF062E0FD2A8A4719960429B3761C4ACF633905E1F8638D7C1553A54"
      "3F6B4499537AD3B5C227C9F812239019DE0000B70D8F3499264C05D36D75D8D3";
  // Turns the 128 hex digits into 64 bytes, the size of a real signature here.
  for (size_t i = 0; i < 128; i += 2) {
    other_key_signature.push_back(char(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  }
  const std::string good_body = "new content";
  const std::string manifest =
      "<m><File><FileName>taken.txt</FileName><InstallDir>SYSTEMDIR</InstallDir><URL>" + url_ +
      "/rel/taken.txt</URL><Sha256>" + Sha256Hex(good_body) + "</Sha256></File></m>";
  // A valid signature of `manifest`, made by the demo service, for the
  // case of a changed byte.
  ASSERT_TRUE(Script("signed.xml", manifest));
  // The service returns the scripted text unchanged and serves a signature of it as .sig.
  ASSERT_EQ(Fetch("/updates/signed.xml"), manifest);
  const std::string signature = Fetch("/updates/signed.xml.sig");
  ASSERT_EQ(signature.size(), 64u);
  std::string changed = manifest;
  // Only the first letter of "taken.txt" changes, so the valid signature no longer matches; the
  // Taken.txt check below covers this case.
  changed[changed.find("taken.txt")] = 'T';

  struct Case {
    const char* what;
    std::string manifest;
    std::string signature;  // scripted as manifest.xml.sig
    const char* signature_options;
    uint32_t code;
  };
  // A missing signature (404) gives kJobNotFound; any bad one gives kBadSignature. All produce the
  // same three log lines.
  const Case cases[] = {
      {"unsigned, SYSTEMDIR entry", manifest, "", "status=404", uint32_t{kJobNotFound}},
      {"a signature that is none", manifest, "not a signature", "", uint32_t{kBadSignature}},
      {"an empty signature", manifest, "", "", uint32_t{kBadSignature}},
      {"signed by another key", fixed, other_key_signature, "", uint32_t{kBadSignature}},
      {"a changed byte", changed, signature, "", uint32_t{kBadSignature}},
  };
  ASSERT_TRUE(Script("serverlist.txt", "S|" + url_ + "/updates/manifest.xml\n"));
  Open();
  ASSERT_TRUE(WaitIdle());
  // The SYSTEMDIR entry would land in the system directory.
  wchar_t system[MAX_PATH] = {};
  GetSystemDirectoryW(system, MAX_PATH);
  for (const Case& c : cases) {
    lines_.clear();
    codes_.clear();
    ASSERT_TRUE(Script("manifest.xml", c.manifest));
    ASSERT_TRUE(Script("manifest.xml.sig", c.signature, c.signature_options));
    dialog_->OnUpdate();
    ASSERT_TRUE(WaitIdle()) << c.what;
    EXPECT_EQ(lines_, (std::vector<Text>{u"연결중... \uFF1AS", u"서버리스트 할당 성공\uFF1AS",
                                         u"업데이트 목록 서명 확인 실패\uFF1AS"}))
        << c.what;
    EXPECT_EQ(codes_.back(), c.code) << c.what;
    // After a refusal the controls are usable again.
    EXPECT_TRUE(IsWindowEnabled(dialog_->Item(IDC_UPDATE_BUTTON))) << c.what;
  }
  EXPECT_EQ(Fetch("/control/log").find("/rel/"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(system) / L"taken.txt"));
  EXPECT_FALSE(fs::exists(fs::path(system) / L"Taken.txt"));

  // Signed as it stands, the SYSTEMDIR entry goes where it says.
  lines_.clear();
  // manifest.xml.sig still holds the last case's signature, made for exactly this text, so the
  // manifest now verifies.
  ASSERT_TRUE(Script("manifest.xml", manifest));
  ASSERT_TRUE(Script("taken.txt", good_body));
  dialog_->OnUpdate();
  ASSERT_TRUE(WaitForLine(u"업데이트 완성."));
  EXPECT_EQ(Read(fs::path(system) / L"taken.txt"), good_body);
  // Removed, so the system directory is left as it was.
  fs::remove(fs::path(system) / L"taken.txt");
}

}  // namespace
}  // namespace zeva
