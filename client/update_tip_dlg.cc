/*
 * Lays out the update prompt as a fixed 302 by 102 popup centred on the desktop work area, with
 * image buttons whose OK or Cancel result drives the start-up choice. CStartupUpdateUi joins that
 * modal result to launching the updater from the program directory.
 */
#include "client/update_tip_dlg.h"

#include "framework/process.h"
#include "resources/zeva_popup_ids.h"

namespace zeva {

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CUpdateTipDlg)
  {zeva::Command(IDC_UPDATE_CLOSE), &CUpdateTipDlg::OnClose},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

CUpdateTipDlg::CUpdateTipDlg() : CPopupDlg(IDD_UPDATE_TIP, IDB_UPDATE_TIP_BACKGROUND) {}

BOOL CUpdateTipDlg::OnInitDialog() {
  Attach(IDOK, confirm_button_);
  Attach(IDCANCEL, decline_button_);
  Attach(IDC_UPDATE_CLOSE, close_button_);
  SetItemText(IDC_UPDATE_FOUND, kUpdateFoundText);
  SetItemText(IDC_UPDATE_QUESTION, kUpdateQuestionText);
  LoadBackground();
  // The picture is a pixel taller than the window: its top 302 × 102 are used.
  SetPictureSource(302, 102);

  SetSize(302, 102);
  // The template's centring was for its own size.
  const RECT work = [] {
    RECT r{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
  }();
  // The work area leaves out the taskbar, so for a 1920 by 1040 work area at the origin the popup
  // goes to 809, 469.
  SetPosition(work.left + (work.right - work.left - 302) / 2,
              work.top + (work.bottom - work.top - 102) / 2);

  // The close button sits in the top-right corner, from 275 to 296, six pixels inside the 302-wide
  // popup.
  close_button_.Move(275, 2, 21, 21);
  close_button_.SetBitmaps(IDB_POPUP_CLOSE_HOVER, IDB_POPUP_CLOSE_NORMAL, IDB_POPUP_CLOSE_PRESSED,
                           IDB_POPUP_CLOSE_NORMAL);
  confirm_button_.SetBitmaps(IDB_UPDATE_YES_HOVER, IDB_UPDATE_YES_NORMAL, IDB_UPDATE_YES_NORMAL,
                             IDB_UPDATE_YES_NORMAL);
  decline_button_.SetBitmaps(IDB_UPDATE_NO_HOVER, IDB_UPDATE_NO_NORMAL, IDB_UPDATE_NO_NORMAL,
                             IDB_UPDATE_NO_NORMAL);
  return TRUE;
}

LRESULT CUpdateTipDlg::OnClose(WPARAM, LPARAM) {
  EndDialog(IDCANCEL);
  return 0;
}

void StartUpdater(TextView program_directory) {
  StartProgram(Text(program_directory) + u"\\Patchkin.exe");
}

bool CStartupUpdateUi::ConfirmUpdate() { return CUpdateTipDlg().DoModal() == IDOK; }

void CStartupUpdateUi::StartUpdater() { zeva::StartUpdater(program_directory_); }

}  // namespace zeva
