// The play dispatch as the main window runs it: the real login and card
// binding dialogs, message boxes owned by the main window, and the service
// reached through WinInet.
#pragma once

#include <windows.h>

#include <functional>

#include "base/http_get.h"
#include "client/play_dispatch.h"

namespace zeva {

class CDialogPlayUi : public PlayDispatchUi {
 public:
  // `start_player` posts WM_START_PLAYER to the player window.
  CDialogPlayUi(HWND owner, const SessionState& session, HttpGetFactory http,
                std::function<void()> start_player);

  bool RunLoginDialog(Text* user_name) override;
  bool RunBindCardDialog(Text* card_number) override;
  void ShowMessage(TextView text, TextView caption) override;
  void StartPlayer() override;

 private:
  HWND owner_;
  const SessionState& session_;
  HttpGetFactory http_;
  std::function<void()> start_player_;
};

// What the main window's WM_PLAY_CHANNEL handler calls (after its own checks
// of wParam, lParam and the player window) with the channel record the
// chosen tree item links to (nullptr for a group).
void RunPlayDispatch(HWND owner, const ChannelEntry* chosen, SessionState& session,
                     std::function<void()> start_player);

}  // namespace zeva
