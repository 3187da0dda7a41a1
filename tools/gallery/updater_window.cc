/*
 * Fills the updater dialog with a fixed sample run: two server names, a log list with its last
 * line selected, and two progress bars at 64 and 38 of 100. These sit over a flat grey background
 * that the static controls share through WM_CTLCOLORSTATIC. The skin frame is attached in the
 * constructor and made active only after the controls are set up.
 */
#include "tools/gallery/updater_window.h"

#include <commctrl.h>

#include "resources/gallery_ids.h"

namespace zeva::gallery {
namespace {

constexpr COLORREF kBackground = RGB(220, 220, 220);

const char16_t* const kLog[] = {
    u"15:20:01 서버리스트 할당중... ",
    u"15:20:02 서버리스트 할당 성공. 총 2개의 사용가능한 서버가 있습니다. ",
    u"15:20:05 연결중... ：ZEVA 서울 1",
    u"15:20:05 서버리스트 할당 성공：ZEVA 서울 1",
    u"15:20:06 파일 총개수: 3, 총길이를 업데이트해야 됩니다: 2480 KB",
    u"15:20:06 파일 업데이트...：ZEVA.exe",
    u"15:20:09 파일 다운로드 성공 [ZEVA.exe]",
    u"15:20:09 파일 업데이트...：skin\\UL_N.bmp",
};

}  // namespace

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(UpdaterWindow)
  {WM_PAINT, &UpdaterWindow::OnPaint},
  {WM_ERASEBKGND, &UpdaterWindow::OnEraseBackground},
  {WM_CTLCOLORSTATIC, &UpdaterWindow::OnCtlColorStatic},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

UpdaterWindow::UpdaterWindow() : Dialog(IDD_GALLERY_UPDATER), frame_(SkinFrameKind::kUpdater) {
  frame_.Attach(*this);
}

BOOL UpdaterWindow::OnInitDialog() {
  // The brush is kept for the window's lifetime because the handle returned for WM_CTLCOLORSTATIC
  // must stay valid after the handler returns.
  background_ = MakeSolidBrush(kBackground);
  Attach(IDC_GALLERY_UPDATE, update_);
  Attach(IDOK, exit_);
  update_.Move(85, 220, 75, 24);
  update_.SetBitmaps(IDB_PATCHKIN_OFFSET + 132, IDB_PATCHKIN_OFFSET + 131,
                     IDB_PATCHKIN_OFFSET + 132, IDB_PATCHKIN_OFFSET + 132);
  exit_.Move(220, 220, 75, 24);
  exit_.SetBitmaps(IDB_PATCHKIN_OFFSET + 134, IDB_PATCHKIN_OFFSET + 133, IDB_PATCHKIN_OFFSET + 134,
                   IDB_PATCHKIN_OFFSET + 134);

  HWND servers = Item(IDC_GALLERY_SERVERS);
  ::SendMessageW(servers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"ZEVA 서울 1"));
  ::SendMessageW(servers, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"ZEVA 도쿄 2"));
  ::SendMessageW(servers, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(L"ZEVA 서울 1"));
  HWND log = Item(IDC_GALLERY_LOG);
  // char16_t and wchar_t are both UTF-16 on Windows, so each log line is passed to the wide
  // message as it stands.
  for (const char16_t* line : kLog) {
    ::SendMessageW(log, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  }
  ::SendMessageW(log, LB_SETCURSEL, std::size(kLog) - 1, 0);
  ::SendMessageW(Item(IDC_GALLERY_TOTAL), PBM_SETRANGE32, 0, 100);
  ::SendMessageW(Item(IDC_GALLERY_TOTAL), PBM_SETPOS, 64, 0);
  ::SendMessageW(Item(IDC_GALLERY_CURRENT), PBM_SETRANGE32, 0, 100);
  ::SendMessageW(Item(IDC_GALLERY_CURRENT), PBM_SETPOS, 38, 0);
  frame_.SetActive(true);
  SetText(u"ZEVA 자동업데이트");
  return TRUE;
}

// Closing the updater ends the whole gallery's message loop, not only this window.
void UpdaterWindow::OnCancel() {
  ::PostQuitMessage(0);
  Dialog::OnCancel();
}

LRESULT UpdaterWindow::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  RECT client = ClientRect();
  FillSolidRect(dc, client, kBackground);
  return 0;
}

// Static controls draw their text background in kBackground and fill the rest with the returned
// brush, so labels blend into the painted client area.
LRESULT UpdaterWindow::OnCtlColorStatic(WPARAM wparam, LPARAM) {
  HDC dc = reinterpret_cast<HDC>(wparam);
  ::SetBkColor(dc, kBackground);
  return reinterpret_cast<LRESULT>(background_.Get());
}

}  // namespace zeva::gallery
