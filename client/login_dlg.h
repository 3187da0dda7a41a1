// CLoginDlg: the login the play dispatch asks for when a paid channel needs a
// logged-in user. Ends with OK only when the service accepted the login.
#pragma once

#include <windows.h>

#include <functional>

#include "base/http_get.h"
#include "client/framed_edit.h"
#include "client/popup_look.h"
#include "client/session_state.h"
#include "widgets/control_button.h"
#include "widgets/link_label.h"

namespace zeva {

inline constexpr char16_t kLoginCloseTip[] = u"종료 ";

class CLoginDlg : public CPopupDlg {
 public:
  // The request goes out for `session` (server address, session identifier);
  // a remembered login is written to its program directory.
  CLoginDlg(const SessionState& session, HttpGetFactory http);

  // After OK: the trimmed user name and the password as typed.
  const Text& user_name() const { return user_name_; }
  const Text& password() const { return password_; }

  // Opens a web address for the two links (the shell, maximised, unless a
  // test puts something else here).
  std::function<void(TextView)> open_address;

 protected:
  BOOL OnInitDialog() override;

  ZEVA_MESSAGE_TABLE(CLoginDlg, CPopupDlg);

 private:
  LRESULT OnLogin(WPARAM, LPARAM);
  LRESULT OnClose(WPARAM, LPARAM);
  LRESULT OnSiteLink(WPARAM, LPARAM);

  const SessionState& session_;
  HttpGetFactory http_;
  Text user_name_;
  Text password_;
  CFramedEdit user_edit_;
  CFramedEdit password_edit_;
  CControlButton login_button_;
  CControlButton close_button_;
  CLinkLabel find_password_link_;
  CLinkLabel join_link_;
};

// The shell's "open" of a web address in a maximised window.
void OpenAddressMaximized(TextView address);

}  // namespace zeva
