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
#include "updater/sha256.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;
using testing::PumpUntil;

class PatchkinDlgTest : public testing::DemoServiceFixture {
 protected:
  void TearDown() override {
    dialog_.reset();
    DemoServiceFixture::TearDown();
  }
  void Open(bool auto_update = false) {
    dialog_ = std::make_unique<CPatchkinDlg>(
        PatchkinSettings{ProgramDirectory(), AsciiToText(url_ + "/updates/serverlist.txt"),
                         auto_update});
    dialog_->on_log = [this](const Text& line, uint32_t code) {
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
    if (i == CB_ERR) return u"(none)";
    wchar_t text[256] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    return Text(FromWin(text));
  }
  int Bar(UINT id) const { return int(SendMessageW(dialog_->Item(id), PBM_GETPOS, 0, 0)); }
  fs::path Program(const std::wstring& name) const {
    return fs::path(std::wstring(WinView(ProgramDirectory()))) / name;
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
  std::string ServerList(const std::string& utf8) {
    return TextToAnsi(Utf8ToUtf16(utf8), AnsiScope::kThread);
  }

  std::unique_ptr<CPatchkinDlg> dialog_;
  std::vector<Text> lines_;
  std::vector<uint32_t> codes_;
};

TEST_F(PatchkinDlgTest, ServersFillTheSortedComboAndTheLastReadIsSelected) {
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
  EXPECT_EQ(SendMessageW(log, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(IsWindowEnabled(dialog_->Item(IDC_SERVER_COMBO)));
  // The exit button sits where the skin expects it, in client pixels.
  RECT exit = {};
  GetWindowRect(dialog_->Item(IDOK), &exit);
  POINT origin{exit.left, exit.top};
  ScreenToClient(dialog_->hwnd(), &origin);
  EXPECT_EQ(origin.x, 220);
  EXPECT_EQ(origin.y, 220);
  EXPECT_EQ(exit.right - exit.left, 75);
}

TEST_F(PatchkinDlgTest, AListWithoutServersAndAnUpdateWithoutSelectionLogNothingElse) {
  ASSERT_TRUE(Script("serverlist.txt", "|only\r\nno bar\r\n", "status=404"));
  Open();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_, (std::vector<Text>{u"서버리스트 할당중... ", u"서버리스트 할당 실패! "}));
  EXPECT_TRUE(ComboEntries().empty());
  dialog_->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UPDATE_BUTTON, BN_CLICKED),
                       reinterpret_cast<LPARAM>(dialog_->Item(IDC_UPDATE_BUTTON)));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(lines_.size(), 2u);
}

TEST_F(PatchkinDlgTest, AutoUpdateInstallsWhatIsOutOfDateAndLogsEveryStepInOrder) {
  Write(Program(L"current.txt"), "same");
  Write(Program(L"old.txt"), "old");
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
  const std::string manifest =
      "<?xml version=\"1.0\"?><Manifest>"
      "<File><FileName>current.txt</FileName></File>"
      "<File><FileName>old.txt</FileName><Length>3</Length><FileDateLow>0</FileDateLow>"
      "<FileDateHigh>40000000</FileDateHigh><URL>" + url_ + "/rel/old.txt</URL></File>"
      "<File><FileName>NEW.bmp</FileName><LocalPath>skin\\night</LocalPath><Length>3000</Length>"
      "<URL>" + url_ + "/rel/NEW.bmp</URL><Sha256>" + Sha256Hex(skin) + "</Sha256></File>"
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
  EXPECT_GE(dialog_->progress_messages(), 3u);
  ASSERT_TRUE(WaitIdle());
  // The files were asked for one after another, after the manifest.
  const std::string log = Fetch("/control/log");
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
  EXPECT_EQ(codes_.back(), 6u);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_.back(), u"서버파일 할당 실패. 기타 다른 서버에 연결하여 시도해 보십시오.\uFF1ABroken");

  // A manifest that is no XML: only the line of its arrival.
  lines_.clear();
  ASSERT_TRUE(Script("missing.xml", "<not xml"));
  dialog_->OnUpdate();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(lines_, (std::vector<Text>{u"연결중... \uFF1ABroken", u"서버리스트 할당 성공\uFF1ABroken"}));
}

TEST_F(PatchkinDlgTest, ClosingDuringADownloadStopsItAfterTheCurrentChunk) {
  // 8 MB at 2 MB a second: the window is closed well before the end.
  const std::string big(8 * 1024 * 1024, 'b');
  ASSERT_TRUE(Script("serverlist.txt", "S|" + url_ + "/updates/manifest.xml\n"));
  ASSERT_TRUE(Script("manifest.xml", "<m><File><FileName>big.bin</FileName><Length>8388608"
                                     "</Length><URL>" + url_ + "/rel/big.bin</URL></File></m>"));
  ASSERT_TRUE(Script("big.bin", big, "rate=2000000"));
  Open(/*auto_update=*/true);
  ASSERT_TRUE(PumpUntil([&] { return dialog_->progress_messages() > 10; }));
  EXPECT_LE(dialog_->running_jobs(), 1u);
  dialog_->DestroyWindow();
  dialog_.reset();  // cancels the job and waits for its worker
  const auto partial = fs::file_size(Program(L"big.bin.update"));
  EXPECT_GT(partial, 0u);
  EXPECT_LT(partial, big.size());
  EXPECT_FALSE(fs::exists(Program(L"big.bin")));
}

}  // namespace
}  // namespace zeva
