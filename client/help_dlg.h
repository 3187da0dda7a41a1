// CHelpDlg: the small box F1 opens over the main window, listing the keys of
// the player and the channel list. It closes with its close button or Escape.
#pragma once

#include <windows.h>

#include "client/popup_look.h"
#include "framework/gdi.h"
#include "widgets/control_button.h"

namespace zeva {

inline constexpr char16_t kHelpKeysText[] =
    u"더블클릭, F11\r\nEsc\r\n휠, 위/아래 키\r\nM\r\nPgUp, PgDn\r\nCtrl+위/아래 키\r\n"
    u"Ctrl+F, 글자\r\nF1";
inline constexpr char16_t kHelpActionsText[] =
    u"전체 화면 / 돌아오기\r\n전체 화면, 찾기 닫기\r\n음량 (5 %씩)\r\n소리 끄기 / 켜기\r\n"
    u"이전 / 다음 채널\r\n이전 / 다음 채널\r\n채널 찾기 (Enter: 재생)\r\n이 도움말";
inline constexpr char16_t kHelpCloseTip[] = u"닫기 ";

class CHelpDlg : public CPopupDlg {
 public:
  CHelpDlg();

 protected:
  BOOL OnInitDialog() override;

  ZEVA_MESSAGE_TABLE(CHelpDlg, CPopupDlg);

 private:
  LRESULT OnClose(WPARAM, LPARAM);
  LRESULT OnCtlColorStatic(WPARAM, LPARAM);

  CControlButton close_button_;
  Font text_font_;
  Brush body_brush_;
};

}  // namespace zeva
