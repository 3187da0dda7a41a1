// CMainDlg: the client's main window. The player at the left, the channel
// tree at the right, a splitter and two arrow tabs between them, all inside
// the skinned frame. While it initialises it authorises the session,
// downloads the catalogue and fills the tree; it owns the tray icon and routes
// the play requests of the tree to the player.
#pragma once

#include <windows.h>

#include <memory>

#include "base/http_get.h"
#include "client/channel_catalogue.h"
#include "client/channel_search_panel.h"
#include "client/channel_tree_ctrl.h"
#include "client/last_channel.h"
#include "client/medio_player_dlg.h"
#include "client/session_state.h"
#include "client/tray_icon.h"
#include "framework/dialog.h"
#include "framework/gdi.h"
#include "framework/handle.h"
#include "framework/tooltip.h"
#include "widgets/control_button.h"
#include "widgets/skin_frame.h"

namespace zeva {

// The window property by which a second copy finds the running one.
inline constexpr wchar_t kMainWindowProperty[] = L"ZEVA ";
inline constexpr wchar_t kMainWindowTitle[] = L"Brimel 2011";
inline constexpr wchar_t kUpdaterWindowTitle[] = L"ZEVA 자동업데이트";
inline constexpr UINT kTrayIconId = 162;

// Caption tool ids.
inline constexpr UINT kTipTop = 1101;
inline constexpr UINT kTipTopCancel = 1102;
inline constexpr UINT kTipHome = 1103;
inline constexpr UINT kTipFeedback = 1104;
inline constexpr UINT kTipAuto = 1105;

class CMainDlg : public Dialog, public SkinFrameOwner {
 public:
  CMainDlg(SessionState& session, HttpGetFactory http);
  ~CMainDlg() override;

  // SkinFrameOwner: the caption buttons.
  bool IsTopmost() const override { return topmost_ != 0; }
  void SetTopmost() override;
  void ClearTopmost() override;
  void OpenHomePage() override;
  void OpenFeedbackPage() override;
  void StartUpdater() override;

  void HideChannelList();
  void ShowChannelList();
  void ShowMainWindow();

  bool PreTranslateMessage(MSG& msg) override;

  // Full screen: the player alone over the whole monitor the window is on,
  // topmost; leaving puts it back where and as it was. The window itself
  // stays as it is underneath.
  void EnterFullScreen();
  void LeaveFullScreen();
  void ToggleFullScreen();
  bool full_screen() const { return full_screen_ != nullptr; }
  // The full-screen window while there is one.
  HWND full_screen_window() const;
  // The box that lists the keys (F1); returns when it is closed.
  void ShowKeysHelp();
  // Finding a channel: the search panel in the tree's place, with `text`
  // typed; Escape closes it and shows the tree as it was.
  void OpenSearch(TextView text);
  void CloseSearch();
  CChannelSearchPanel* search() const { return search_.get(); }

  CChannelTreeCtrl& tree() { return tree_; }
  CMedioPlayerDlg* player() { return player_.get(); }
  CTrayIcon& tray() { return tray_; }
  CSkinFrame& frame() { return frame_; }
  CRectToolTip& caption_tips() { return caption_tips_; }
  ToolTip& button_tips() { return button_tips_; }
  const ChannelGroupList& groups() const { return groups_; }
  const ChannelEntryList& channels() const { return channels_; }
  bool list_hidden() const { return list_hidden_ != 0; }
  RECT client_rect() const { return client_rect_; }

 protected:
  BOOL OnInitDialog() override;
  // Escape and Enter never end the main window; the close message does.
  void OnOK() override {}

  ZEVA_MESSAGE_TABLE(CMainDlg, Dialog);

 private:
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnCtlColorDialog(WPARAM, LPARAM);
  LRESULT OnQueryDragIcon(WPARAM, LPARAM);
  LRESULT OnAboutCommand(WPARAM, LPARAM);
  LRESULT OnHideList(WPARAM, LPARAM);
  LRESULT OnShowList(WPARAM, LPARAM);
  LRESULT OnTrayShow(WPARAM, LPARAM);
  LRESULT OnTrayExit(WPARAM, LPARAM);
  LRESULT OnTrayHome(WPARAM, LPARAM);
  LRESULT OnTrayAbout(WPARAM, LPARAM);
  LRESULT OnTrayUpdate(WPARAM, LPARAM);
  LRESULT OnTrayNotify(WPARAM, LPARAM);
  LRESULT OnPlayChannel(WPARAM, LPARAM);
  LRESULT OnTreeFilled(WPARAM, LPARAM);
  void PlaySearchMatch(const ChannelEntry& channel);
  LRESULT OnLeaveFullScreen(WPARAM, LPARAM);
  LRESULT OnDestroy(WPARAM, LPARAM);

  void PlaceTree(int cx, int cy);
  // Whether a window belongs to this window or to its full-screen picture.
  bool IsOwnWindow(HWND window) const;
  HWND StreamPlayerWindow();
  // The keys and the wheel of the viewer; true when the message was used.
  bool HandleViewerKey(const MSG& msg);
  bool HandleWheel(const MSG& msg);
  // Where dialogs go: over the full-screen picture while it is shown.
  HWND DialogOwner() const;
  void RegisterCaptionTools();
  void ShowAbout();
  void OpenConfiguredPage(TextView key);
  // The play request of the tree: a free channel is played at once.
  void PlayChosenChannel();

  SessionState& session_;
  HttpGetFactory http_;
  CSkinFrame frame_;
  CChannelTreeCtrl tree_;
  CControlButton hide_arrow_;
  CControlButton show_arrow_;
  std::unique_ptr<CMedioPlayerDlg> player_;
  CTrayIcon tray_;
  ToolTip button_tips_;
  CRectToolTip caption_tips_;
  ChannelGroupList groups_;
  ChannelEntryList channels_;
  HICON icon_ = nullptr;  // a shared resource icon: never destroyed
  Bitmap splitter_;
  Brush background_;
  RECT client_rect_{};
  SIZE region_size_{};
  int topmost_ = 0;
  int list_hidden_ = 0;
  // While full screen: its window, and where the player was.
  std::unique_ptr<Window> full_screen_;
  RECT player_place_{};
  HWND player_after_ = nullptr;  // the sibling above the player
  HWND focus_before_full_screen_ = nullptr;
  int wheel_rest_ = 0;  // wheel movement short of a notch
  std::unique_ptr<ChannelSearchIndex> search_index_;
  std::unique_ptr<CChannelSearchPanel> search_;
  const ChannelEntry* search_play_pending_ = nullptr;  // chosen before its item was in
  // The channel of the last run, found once the first fill is done.
  LastChannel last_channel_;
  bool restore_last_channel_ = false;
  bool channel_playing_marked_ = false;  // config.ini says a channel plays
};

}  // namespace zeva
