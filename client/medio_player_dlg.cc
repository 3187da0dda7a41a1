/*
 * Hosts the stream player control in a dialog. OnInitDialog attaches the control, sizes it from
 * the placeholder, applies the logo page, language and stored volume, then starts the heartbeat
 * timer. WM_START_PLAYER restarts the player with the session's current address and channel.
 * WM_SIZE keeps the player two pixels below the painted strip, and each timer tick sends one
 * heartbeat. Volume changes go through ApplyVolume, which shows and stores the values the control
 * reports. The session is held by reference, so it must outlive the dialog.
 */
#include "client/medio_player_dlg.h"

#include "client/heartbeat.h"
#include "client/heartbeat_period.h"
#include "client/volume_setting.h"
#include "framework/bitmap.h"
#include "resources/zeva_ids.h"

namespace zeva {

CMedioPlayerDlg::CMedioPlayerDlg(SessionState& session, HttpGetFactory http)
    : Dialog(IDD_PLAYER), session_(session), http_(std::move(http)) {
  // Control 1001 of the template is of this class.
  CDsopocx::RegisterControlClass();
}

CMedioPlayerDlg::~CMedioPlayerDlg() {
  // Stops the stream if the control still exists when the object goes; OnDestroy normally does
  // this earlier.
  if (player_.IsWindow()) player_.StopStream();
}

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CMedioPlayerDlg)
  {WM_PAINT, &CMedioPlayerDlg::OnPaint},
  {WM_SIZE, &CMedioPlayerDlg::OnSize},
  {WM_TIMER, &CMedioPlayerDlg::OnTimer},
  {WM_START_PLAYER, &CMedioPlayerDlg::OnStartPlayer},
  {WM_LBUTTONDOWN, &CMedioPlayerDlg::OnButtonDown},
  {WM_RBUTTONDOWN, &CMedioPlayerDlg::OnButtonDown},
  {WM_NCACTIVATE, &CMedioPlayerDlg::OnNcActivate},
  {WM_DESTROY, &CMedioPlayerDlg::OnDestroy},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

BOOL CMedioPlayerDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  Attach(IDC_PLAYER_CONTROL, player_);
  strip_ = LoadBitmapResource(IDB_PLAYER_STRIP);
  // The hidden static marks where the player goes until the first resize.
  if (HWND place = Item(IDC_PLAYER_PLACE)) {
    ::MoveWindow(place, 0, 0, 598, 452, FALSE);
    if (player_.IsWindow()) {
      RECT rect{};
      ::GetWindowRect(place, &rect);
      ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&rect), 2);
      player_.Move(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }
  }
  if (player_.IsWindow()) {
    player_.SetLogoPage(session_.program_directory + u"\\logo.html");
    player_.SetLanguage(u"en_US");
    const VolumeSetting volume = ReadVolumeSetting(session_.program_directory);
    player_.SetVolume(volume.percent, volume.mute);
  }
  SetTimer(kHeartbeatTimer, HeartbeatPeriodMs());
  return TRUE;
}

bool CMedioPlayerDlg::PreTranslateMessage(MSG& msg) {
  // Escape and Return key-downs are reported as handled, so they never reach dialog processing.
  return msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN);
}

LRESULT CMedioPlayerDlg::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  if (strip_) {
    const RECT client = ClientRect();
    // Stretches the 605×16 strip bitmap over the top two rows of the client area, the rows OnSize
    // leaves free above the player.
    StretchBitmap(dc, RECT{0, 0, client.right, 2}, strip_.Get(), 605, 16);
  }
  return 0;
}

LRESULT CMedioPlayerDlg::OnSize(WPARAM, LPARAM lparam) {
  // Default handling runs first, and its result is returned unchanged.
  LRESULT result = Default();
  if (player_.IsWindow()) {
    const int cx = LOWORD(lparam);
    const int cy = HIWORD(lparam);
    // For example, a client area of 800×600 gives the player 800×598, starting at y 2.
    player_.Move(0, 2, cx, cy - 2);
  }
  return result;
}

LRESULT CMedioPlayerDlg::OnTimer(WPARAM, LPARAM) {
  // The answer changes nothing; a failure waits for the next period. An
  // unknown session (-1) is not authorised again: a new session would drop
  // the account the user logged in with during this run.
  ++heartbeats_sent_;
  SendHeartbeat(session_, http_, ::GetTickCount());
  return 0;
}

LRESULT CMedioPlayerDlg::OnStartPlayer(WPARAM wparam, LPARAM lparam) {
  // Only the (0, 0) form is acted on; any other parameter pair is ignored.
  if (wparam != 0 || lparam != 0 || !player_.IsWindow()) return 0;
  // Read now, not when the request was posted.
  player_.StopStream();
  player_.SetStreamAddress(session_.stream_address);
  player_.SetChannelTitle(session_.selected_channel);
  player_.StartStream();
  if (announce_channels_ && !session_.selected_channel.empty()) {
    player_.ShowIndicator(session_.selected_channel);
  }
  return 0;
}

void CMedioPlayerDlg::ChangeVolume(int steps) {
  // The stepped level is applied unmuted, so any step also ends a mute.
  ApplyVolume(StepVolume(player_.volume(), steps), false);
}

void CMedioPlayerDlg::ToggleMute() { ApplyVolume(player_.volume(), !player_.muted()); }

void CMedioPlayerDlg::ApplyVolume(int percent, bool mute) {
  if (!player_.IsWindow()) return;
  player_.SetVolume(percent, mute);
  player_.ShowVolume();
  // Stores the values the control reports after the change, not the requested ones.
  WriteVolumeSetting(session_.program_directory, {player_.volume(), player_.muted()});
}

// Mouse clicks on the dialog's background are answered without default handling.
LRESULT CMedioPlayerDlg::OnButtonDown(WPARAM, LPARAM) { return 0; }

LRESULT CMedioPlayerDlg::OnNcActivate(WPARAM wparam, LPARAM) {
  // Activation gets default handling. Deactivation is answered TRUE without it, so the frame is
  // not repainted as inactive.
  if (wparam) return Default();
  return TRUE;
}

LRESULT CMedioPlayerDlg::OnDestroy(WPARAM, LPARAM) {
  if (player_.IsWindow()) player_.StopStream();
  // Killed here so that no heartbeat is sent once the window is gone.
  KillTimer(kHeartbeatTimer);
  return Default();
}

}  // namespace zeva
