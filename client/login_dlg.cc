/*
 * Drives the login popup. Initialisation attaches and places the edits, buttons and links. OnLogin
 * hands the typed name and password to RequestLogin, then either stores them and ends with IDOK,
 * or shows the outcome's status and moves the focus. Both site links open the same official-site
 * address through the replaceable open_address callback, and the close button ends with IDCANCEL.
 * The session is held by reference, so it must outlive the dialog.
 */
#include "client/login_dlg.h"

#include <shellapi.h>

#include "client/login_request.h"
#include "resources/zeva_popup_ids.h"

namespace zeva {

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CLoginDlg)
  {zeva::Command(IDOK), &CLoginDlg::OnLogin},
  {zeva::Command(IDC_LOGIN_CLOSE), &CLoginDlg::OnClose},
  {zeva::Command(IDC_LOGIN_FIND_PASSWORD, STN_CLICKED), &CLoginDlg::OnSiteLink},
  {zeva::Command(IDC_LOGIN_JOIN, STN_CLICKED), &CLoginDlg::OnSiteLink},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

void OpenAddressMaximized(TextView address) {
  const Text target(address);
  ::ShellExecuteW(nullptr, L"open", WinStr(target), nullptr, nullptr, SW_SHOWMAXIMIZED);
}

CLoginDlg::CLoginDlg(const SessionState& session, HttpGetFactory http)
    : CPopupDlg(IDD_LOGIN, IDB_LOGIN_BACKGROUND),
      open_address(OpenAddressMaximized),
      session_(session),
      http_(std::move(http)) {}

BOOL CLoginDlg::OnInitDialog() {
  Attach(IDC_LOGIN_USER, user_edit_);
  Attach(IDC_LOGIN_PASSWORD, password_edit_);
  Attach(IDOK, login_button_);
  Attach(IDC_LOGIN_CLOSE, close_button_);
  Attach(IDC_LOGIN_FIND_PASSWORD, find_password_link_);
  Attach(IDC_LOGIN_JOIN, join_link_);

  SetItemText(IDC_LOGIN_USER_LABEL, u"아이디: ");
  SetItemText(IDC_LOGIN_PASSWORD_LABEL, u"비밀번호: ");
  SetItemText(IDC_LOGIN_REMEMBER, u"자동 로그인 ");
  SetItemText(IDC_LOGIN_FIND_PASSWORD, u"비밀번호 찾기 ");
  SetItemText(IDC_LOGIN_JOIN, u"신규회원 가입 ");
  LoadBackground();
  SetStatusLine(12, {45, 190});

  ::CheckDlgButton(hwnd(), IDC_LOGIN_REMEMBER, BST_CHECKED);
  FocusItem(IDC_LOGIN_USER);

  close_button_.Move(275, 2, 21, 21);
  close_button_.SetBitmaps(IDB_POPUP_CLOSE_HOVER, IDB_POPUP_CLOSE_NORMAL, IDB_POPUP_CLOSE_PRESSED,
                           IDB_POPUP_CLOSE_NORMAL);
  login_button_.Move(180, 160, 75, 24);
  login_button_.SetBitmaps(IDB_LOGIN_HOVER, IDB_LOGIN_NORMAL, IDB_LOGIN_NORMAL, IDB_LOGIN_NORMAL);

  for (CLinkLabel* link : {&find_password_link_, &join_link_}) {
    link->SetTextColor(kPopupLinkColour);
    link->SetUnderline(1, kPopupLinkColour);
    link->SetFillColor(kPopupBodyColour);
  }
  user_edit_.SetFrameColor(kFramedEditColour);
  password_edit_.SetFrameColor(kFramedEditColour);

  CreateCloseTooltip(close_button_.hwnd(), kLoginCloseTip);
  return FALSE;  // the focus is in the user name field
}

LRESULT CLoginDlg::OnLogin(WPARAM, LPARAM) {
  // Only the name is trimmed. The password goes on exactly as typed, which matches RequestLogin's
  // precondition.
  const Text user_name = Trim(ItemText(IDC_LOGIN_USER));
  const Text password = ItemText(IDC_LOGIN_PASSWORD);
  const LoginOutcome outcome = RequestLogin(session_, http_, user_name, password);
  if (outcome.accepted) {
    user_name_ = user_name;
    password_ = password;
    if (::IsDlgButtonChecked(hwnd(), IDC_LOGIN_REMEMBER) == BST_CHECKED) {
      // Written only after the service accepted the login; RememberLogin enciphers the password
      // before storing it.
      RememberLogin(session_.program_directory, user_name, password);
    }
    EndDialog(IDOK);
    return 0;
  }
  // A refusal or error leaves the dialog open. Without a status the line keeps its old text, and
  // the focus moves only when the outcome names a field.
  if (outcome.status) SetStatus(*outcome.status);
  if (outcome.focus == LoginFocus::kUserName) FocusItem(IDC_LOGIN_USER);
  if (outcome.focus == LoginFocus::kPassword) FocusItem(IDC_LOGIN_PASSWORD);
  return 0;
}

LRESULT CLoginDlg::OnClose(WPARAM, LPARAM) {
  EndDialog(IDCANCEL);
  return 0;
}

LRESULT CLoginDlg::OnSiteLink(WPARAM, LPARAM) {
  // With an unusable server address, the callback receives an empty address.
  if (open_address) open_address(OfficialSiteAddress(session_.server_address));
  return 0;
}

}  // namespace zeva
