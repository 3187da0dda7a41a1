// CUpdateTipDlg: the prompt at start-up that a newer client version exists,
// and the start of the updater when the user accepts it.
#pragma once

#include <windows.h>

#include "base/text.h"
#include "client/popup_look.h"
#include "client/update_check.h"
#include "widgets/control_button.h"

namespace zeva {

inline constexpr char16_t kUpdateFoundText[] = u"ZEVA 클라이언트 신버전을 발견하였습니다. ";
inline constexpr char16_t kUpdateQuestionText[] = u"바로 업그레이드 하시겠습니까? ";

// OK for the confirm button (or Enter); Cancel for the decline button, the
// close button or Escape.
class CUpdateTipDlg : public CPopupDlg {
 public:
  CUpdateTipDlg();

 protected:
  BOOL OnInitDialog() override;

  ZEVA_MESSAGE_TABLE(CUpdateTipDlg, CPopupDlg);

 private:
  LRESULT OnClose(WPARAM, LPARAM);

  CControlButton confirm_button_;
  CControlButton decline_button_;
  CControlButton close_button_;
};

// Starts program directory + "\Patchkin.exe" without arguments and without
// waiting; a missing updater is not reported.
void StartUpdater(TextView program_directory);

// The prompt and the updater for the start-up checks.
class CStartupUpdateUi : public UpdateUi {
 public:
  explicit CStartupUpdateUi(Text program_directory)
      : program_directory_(std::move(program_directory)) {}
  bool ConfirmUpdate() override;
  void StartUpdater() override;

 private:
  Text program_directory_;
};

}  // namespace zeva
