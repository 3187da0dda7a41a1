/*
 * Connects the dispatch to the real windows. The dialogs run modally over the owner with the
 * session and one WinInet factory, which the access check shares for the length of a single
 * dispatch.
 */
#include "client/play_dispatch_dialogs.h"

#include "client/bind_card_dlg.h"
#include "client/channel_access.h"
#include "client/login_dlg.h"
#include "framework/inet.h"
#include "framework/message_box.h"

namespace zeva {

CDialogPlayUi::CDialogPlayUi(HWND owner, const SessionState& session, HttpGetFactory http,
                             std::function<void()> start_player)
    : owner_(owner),
      session_(session),
      http_(std::move(http)),
      start_player_(std::move(start_player)) {}

bool CDialogPlayUi::RunLoginDialog(Text* user_name) {
  CLoginDlg dialog(session_, http_);
  // Any result but IDOK leaves the output untouched, so the session keeps its earlier value.
  if (dialog.DoModal(owner_) != IDOK) return false;
  *user_name = dialog.user_name();
  return true;
}

bool CDialogPlayUi::RunBindCardDialog(Text* card_number) {
  CBindCardDlg dialog(session_, http_);
  if (dialog.DoModal(owner_) != IDOK) return false;
  *card_number = dialog.card_number();
  return true;
}

void CDialogPlayUi::ShowMessage(TextView text, TextView caption) {
  zeva::ShowMessage(owner_, text, MB_OK, caption);
}

void CDialogPlayUi::StartPlayer() {
  // An empty callback makes this do nothing.
  if (start_player_) start_player_();
}

void RunPlayDispatch(HWND owner, const ChannelEntry* chosen, SessionState& session,
                     std::function<void()> start_player) {
  const HttpGetFactory http = WinInetFactory();
  CDialogPlayUi ui(owner, session, http, std::move(start_player));
  // Captures the session and the factory by reference, so it is valid only inside this call. Each
  // check takes a fresh tick count.
  const AccessCheck check = [&](TextView id) {
    return CheckChannelAccess(session, http, id, ::GetTickCount());
  };
  DispatchPlayRequest(chosen, session, check, ui);
}

}  // namespace zeva
