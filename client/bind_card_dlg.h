// CBindCardDlg: binding a prepaid card's package to the logged-in account,
// asked for by the play dispatch when the channel's package is not bound yet.
// Ends with OK once the service has bound the card.
#pragma once

#include <windows.h>

#include "base/http_get.h"
#include "client/framed_edit.h"
#include "client/popup_look.h"
#include "client/session_state.h"
#include "framework/gdi.h"
#include "widgets/control_button.h"
#include "widgets/link_label.h"

namespace zeva {

inline constexpr char16_t kBindCloseTip[] = u"关闭";

class CBindCardDlg : public CPopupDlg {
 public:
  CBindCardDlg(const SessionState& session, HttpGetFactory http);

  // After OK: the card number, trimmed.
  const Text& card_number() const { return card_number_; }

 protected:
  BOOL OnInitDialog() override;

  ZEVA_MESSAGE_TABLE(CBindCardDlg, CPopupDlg);

 private:
  LRESULT OnBind(WPARAM, LPARAM);
  LRESULT OnClose(WPARAM, LPARAM);
  LRESULT OnBuyLink(WPARAM, LPARAM);

  const SessionState& session_;
  HttpGetFactory http_;
  Text card_number_;
  Font chinese_font_;  // the dialog's font, asked for with the Chinese character set
  CFramedEdit number_edit_;
  CFramedEdit password_edit_;
  CControlButton bind_button_;
  CControlButton close_button_;
  CLinkLabel buy_link_;
};

}  // namespace zeva
