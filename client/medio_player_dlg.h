// CMedioPlayerDlg: the child window at the left of the main window that holds
// the stream player. It starts the stored stream when the play dispatch posts
// WM_START_PLAYER and sends the heartbeat every ten minutes.
#pragma once

#include <windows.h>

#include "base/http_get.h"
#include "client/dsopocx.h"
#include "client/session_state.h"
#include "framework/dialog.h"
#include "framework/gdi.h"

namespace zeva {

inline constexpr UINT WM_START_PLAYER = WM_USER + 1002;
inline constexpr UINT_PTR kHeartbeatTimer = 1;

class CMedioPlayerDlg : public Dialog {
 public:
  CMedioPlayerDlg(SessionState& session, HttpGetFactory http);
  ~CMedioPlayerDlg() override;

  CDsopocx& player() { return player_; }
  // Heartbeats sent so far (by any timer message).
  int heartbeats_sent() const { return heartbeats_sent_; }

  bool PreTranslateMessage(MSG& msg) override;

  // The viewer's volume keys: the level `steps` steps up (negative: down),
  // which also ends a mute, or mute switched. Shown over the picture and
  // kept in config.ini for the next run.
  void ChangeVolume(int steps);
  void ToggleMute();
  // While set, each channel started shows its title over the picture for a
  // moment (full screen, where the list is out of sight).
  void set_announce_channels(bool announce) { announce_channels_ = announce; }

 protected:
  BOOL OnInitDialog() override;
  // Neither key closes the window.
  void OnOK() override {}
  void OnCancel() override {}

  ZEVA_MESSAGE_TABLE(CMedioPlayerDlg, Dialog);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnTimer(WPARAM, LPARAM);
  LRESULT OnStartPlayer(WPARAM, LPARAM);
  LRESULT OnButtonDown(WPARAM, LPARAM);
  LRESULT OnNcActivate(WPARAM, LPARAM);
  LRESULT OnDestroy(WPARAM, LPARAM);

  void ApplyVolume(int percent, bool mute);

  SessionState& session_;
  HttpGetFactory http_;
  Bitmap strip_;
  CDsopocx player_;
  int heartbeats_sent_ = 0;
  bool announce_channels_ = false;
};

}  // namespace zeva
