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

  SessionState& session_;
  HttpGetFactory http_;
  Bitmap strip_;
  CDsopocx player_;
  int heartbeats_sent_ = 0;
};

}  // namespace zeva
