/*
 * Runs the client's main window: the player on the left, the channel tree or the search panel on
 * the right, arrow tabs to hide and show the list, a tray icon and caption tooltips inside the
 * skinned frame. OnInitDialog builds everything in order: controls, the player, the session, the
 * catalogue (downloaded or read from disk) and the tree, whose fill later triggers OnTreeFilled to
 * replay or select the last run's channel. PreTranslateMessage sends the viewer's keys, the wheel
 * and double clicks to volume, zapping, search and full screen. Full screen moves the player into
 * a borderless topmost child-owning window and moves it back afterwards. The last-channel mark in
 * the program directory is set while a channel plays and cleared on a normal exit.
 */
#include "client/main_dlg.h"

#include <windowsx.h>

#include <string>

#include "client/about_dlg.h"
#include "client/channel_label.h"
#include "client/channel_search_panel.h"
#include "client/channel_tree_plan.h"
#include "client/config.h"
#include "client/free_channel.h"
#include "client/help_dlg.h"
#include "client/last_channel.h"
#include "client/main_layout.h"
#include "client/play_dispatch.h"
#include "client/play_dispatch_dialogs.h"
#include "client/session_start.h"
#include "client/xml_document.h"
#include "framework/application.h"
#include "framework/bitmap.h"
#include "framework/process.h"
#include "framework/resources.h"
#include "resources/zeva_ids.h"

namespace zeva {
namespace {

// Colour of the frame lines OnPaint draws along the left, right and bottom edges.
constexpr COLORREF kFrameLineColour = RGB(69, 69, 69);
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 530;
// The strip the player window draws above the picture; full screen shows the
// picture alone.
constexpr int kPlayerStripHeight = 2;
// Posted by CFullScreenWindow::OnClose. LeaveFullScreen destroys that window's object, so it must
// run after its WM_CLOSE handler has returned, not inside it.
constexpr UINT kLeaveFullScreenMessage = WM_APP + 0x60;

// LayoutRect holds position and size, which is the form MoveWindow takes; TRUE repaints the child.
void MoveChild(HWND child, const LayoutRect& r) {
  ::MoveWindow(child, r.x, r.y, r.width, r.height, TRUE);
}

void Line(HDC dc, int x1, int y1, int x2, int y2, int width, COLORREF colour) {
  Pen pen = MakePen(PS_SOLID, width, colour);
  SelectScope select(dc, pen.Get());
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

// The window the player is moved into for full screen: black, borderless,
// the player window its only child, covering it whole but for the strip.
class CFullScreenWindow : public Window {
 public:
  explicit CFullScreenWindow(HWND main) : main_(main) {}
  // The window that takes the keyboard whenever this one is activated.
  void set_picture(HWND picture) { picture_ = picture; }

 protected:
  ZEVA_MESSAGE_TABLE(CFullScreenWindow, Window);

 private:
  // The player sits kPlayerStripHeight above the top and is that much taller, so its strip falls
  // outside the client area. For a 1920×1080 client it is placed at y = -2 with a height of 1082.
  LRESULT OnSize(WPARAM, LPARAM lparam) {
    if (HWND player = ::GetWindow(hwnd(), GW_CHILD)) {
      ::MoveWindow(player, 0, -kPlayerStripHeight, LOWORD(lparam),
                   HIWORD(lparam) + kPlayerStripHeight, TRUE);
    }
    return 0;
  }
  // Anything the player leaves uncovered shows black; TRUE tells the system the background is
  // erased.
  LRESULT OnEraseBackground(WPARAM wparam, LPARAM) {
    FillSolidRect(reinterpret_cast<HDC>(wparam), ClientRect(), RGB(0, 0, 0));
    return TRUE;
  }
  // Closing it (Alt+F4) leaves full screen; the main window does that once
  // this message has returned.
  LRESULT OnClose(WPARAM, LPARAM) {
    ::PostMessageW(main_, kLeaveFullScreenMessage, 0, 0);
    return 0;
  }

  // The picture gets the focus only while it is still a child here, so keys reach
  // PreTranslateMessage through it. Otherwise default activation applies.
  LRESULT OnActivate(WPARAM wparam, LPARAM lparam) {
    if (LOWORD(wparam) != WA_INACTIVE && picture_ && ::IsChild(hwnd(), picture_)) {
      ::SetFocus(picture_);
      return 0;
    }
    return Default();
  }

  HWND main_;
  HWND picture_ = nullptr;
};

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CFullScreenWindow)
  {WM_SIZE, &CFullScreenWindow::OnSize},
  {WM_ERASEBKGND, &CFullScreenWindow::OnEraseBackground},
  {WM_CLOSE, &CFullScreenWindow::OnClose},
  {WM_ACTIVATE, &CFullScreenWindow::OnActivate},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

}  // namespace

// The frame is attached and the tray hook added before any window exists; the destructor undoes
// both only after the window is gone.
CMainDlg::CMainDlg(SessionState& session, HttpGetFactory http)
    : Dialog(IDD_MAIN),
      session_(session),
      http_(std::move(http)),
      frame_(SkinFrameKind::kClientMain, this) {
  icon_ = ::LoadIconW(ResourceInstance(), MAKEINTRESOURCEW(IDI_ZEVA));
  // The frame needs the window's messages from its creation on.
  frame_.Attach(*this);
  AddMessageHook(&tray_);
}

CMainDlg::~CMainDlg() {
  // Destroying first, while hook and frame are still attached, lets OnDestroy and the frame see
  // the closing messages.
  if (IsWindow()) DestroyWindow();
  RemoveMessageHook(&tray_);
  frame_.Detach();
}

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CMainDlg)
  {WM_SIZE, &CMainDlg::OnSize},
  {WM_PAINT, &CMainDlg::OnPaint},
  {WM_ERASEBKGND, &CMainDlg::OnEraseBackground},
  {WM_CTLCOLORDLG, &CMainDlg::OnCtlColorDialog},
  {WM_QUERYDRAGICON, &CMainDlg::OnQueryDragIcon},
  {SysCommand(IDM_ABOUTBOX), &CMainDlg::OnAboutCommand},
  {Command(IDC_HIDE_LIST), &CMainDlg::OnHideList},
  {Command(IDC_SHOW_LIST), &CMainDlg::OnShowList},
  {Command(ID_TRAY_SHOW), &CMainDlg::OnTrayShow},
  {Command(ID_TRAY_EXIT), &CMainDlg::OnTrayExit},
  {Command(ID_TRAY_HOME), &CMainDlg::OnTrayHome},
  {Command(ID_TRAY_ABOUT), &CMainDlg::OnTrayAbout},
  {Command(ID_TRAY_UPDATE), &CMainDlg::OnTrayUpdate},
  {WM_TRAY_NOTIFY, &CMainDlg::OnTrayNotify},
  {WM_PLAY_CHANNEL, &CMainDlg::OnPlayChannel},
  {WM_CHANNEL_TREE_FILLED, &CMainDlg::OnTreeFilled},
  {kLeaveFullScreenMessage, &CMainDlg::OnLeaveFullScreen},
  {WM_DESTROY, &CMainDlg::OnDestroy},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

BOOL CMainDlg::OnInitDialog() {
  // 1. Controls.
  Dialog::OnInitDialog();
  tree_.SetSession(&session_);
  Attach(IDC_CHANNEL_TREE, tree_);
  Attach(IDC_HIDE_LIST, hide_arrow_);
  Attach(IDC_SHOW_LIST, show_arrow_);

  // 2. The about item of the system menu.
  const Text about = LoadStringResource(IDS_ABOUT_ITEM);
  // With no system menu or an empty string, neither the separator nor the item is added.
  if (HMENU system_menu = ::GetSystemMenu(hwnd(), FALSE); system_menu && !about.empty()) {
    ::AppendMenuW(system_menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(system_menu, MF_STRING, IDM_ABOUTBOX, WinStr(about));
  }

  // 3, 4. Icon and splitter.
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  splitter_ = LoadBitmapResource(IDB_SPLITTER);

  // 5. Size, place, title and the mark a second copy looks for.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
  // Centres on the primary screen: on 1920×1080, x = (1920 − 800) / 2 = 560 and y = (1080 − 530) /
  // 2 = 275.
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
  ::SetWindowPos(hwnd(), nullptr, x, y, kWindowWidth, kWindowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  SetText(u"Brimel 2011");
  ::SetPropW(hwnd(), kMainWindowProperty, reinterpret_cast<HANDLE>(1));
  if (Application* app = Application::Current()) app->SetMainWindow(hwnd());

  // 6.
  client_rect_ = ClientRect();

  // 7. Tips of the arrow tabs.
  if (!button_tips_.Create(hwnd())) return TRUE;
  button_tips_.Activate(true);
  button_tips_.AddTool(hide_arrow_.hwnd(), u"채널표 숨기기 ");
  button_tips_.AddTool(show_arrow_.hwnd(), u"채널표 보이기 ");

  // 8. The arrow tabs.
  hide_arrow_.Move(577, 211, kArrowWidth, kArrowHeight);
  show_arrow_.Move(577, 211, kArrowWidth, kArrowHeight);
  hide_arrow_.SetBitmaps(IDB_HIDE_LIST_HOVER, IDB_HIDE_LIST_NORMAL, IDB_HIDE_LIST_PRESSED,
                         IDB_HIDE_LIST_PRESSED);
  show_arrow_.SetBitmaps(IDB_SHOW_LIST_HOVER, IDB_SHOW_LIST_NORMAL, IDB_SHOW_LIST_PRESSED,
                         IDB_SHOW_LIST_PRESSED);
  ::SetWindowPos(hide_arrow_.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  hide_arrow_.Show(SW_SHOW);
  show_arrow_.Show(SW_HIDE);

  // 9. The player window.
  if (!player_) {
    player_ = std::make_unique<CMedioPlayerDlg>(session_, http_);
    if (player_->Create(hwnd())) {
      // x = 2 leaves column 1 free for the frame line OnPaint draws.
      player_->Move(2, 0, 575, 500);
      player_->Show(SW_SHOW);
    } else {
      player_.reset();
    }
  }

  // 10. Tree pictures.
  tree_.SetGlyphBitmaps(IDB_TREE_PLUS, IDB_TREE_MINUS, RGB(255, 0, 255));
  tree_.SetBackgroundBitmap(IDB_TREE_BACKGROUND);

  // 11. Session and catalogue.
  AuthorizeSession(session_, http_, ::GetTickCount());
  {
    // A fresh catalogue is read where the download checked it, not once
    // more from its file; the document goes before the tree fills.
    CXmlDocument downloaded;
    // On download failure the catalogue comes from tvchannel.xml in the program directory. The
    // downloaded document is freed when the block ends, before the tree fills.
    if (DownloadChannelList(session_, http_, &downloaded)) {
      ReadChannelCatalogue(downloaded, groups_, channels_);
    } else {
      LoadChannelCatalogue(session_.program_directory + u"\\tvchannel.xml", groups_, channels_);
    }
  }

  // 12. The tree, from the catalogue; the channel played last is looked for
  // once the tree is full.
  last_channel_ = ReadLastChannel(session_.program_directory);
  restore_last_channel_ = true;
  // An unfinished run's mark is kept only in last_channel_.was_playing and cleared on disk at
  // once, so it speaks for one start only.
  if (last_channel_.was_playing) ClearChannelPlaying(session_.program_directory);
  tree_.PopulateChannelTree(groups_, channels_);
  PlaceTree(client_rect_.right - client_rect_.left, client_rect_.bottom - client_rect_.top);

  // 13. Tray icon.
  tray_.CreateIcon(hwnd(), WM_TRAY_NOTIFY, u"ZEVA ", icon_, kTrayIconId);

  // 14.
  frame_.SetActive(true);
  // Returned by OnCtlColorDialog as the dialog's background.
  background_ = MakeSolidBrush(RGB(0, 0, 0));

  // 15.
  RegisterCaptionTools();
  return TRUE;
}

bool CMainDlg::PreTranslateMessage(MSG& msg) {
  // Every message goes to the button tips first, whether or not it is used below.
  button_tips_.RelayEvent(msg);
  if (IsOwnWindow(msg.hwnd)) {
    // Key, character, wheel and double-click handling apply only to this window, its children and
    // the full-screen window.
    if (msg.message == WM_KEYDOWN && HandleViewerKey(msg)) return true;
    // A letter typed in the tree starts a search with it.
    if (msg.message == WM_CHAR && msg.hwnd == tree_.hwnd() && msg.wParam > u' ' &&
        msg.wParam != 0x7F && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0) {
      OpenSearch(Text(1, char16_t(msg.wParam)));
      return true;
    }
    if (msg.message == WM_MOUSEWHEEL && HandleWheel(msg)) return true;
    if (msg.message == WM_LBUTTONDBLCLK && msg.hwnd == StreamPlayerWindow()) {
      ToggleFullScreen();
      return true;
    }
  }
  // Any Escape or Enter not used above, in any window, is dropped here, so dialog key handling
  // never turns it into OK or Cancel.
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) {
    return true;
  }
  return false;
}

// ---- the viewer's keys, the wheel, full screen ----

bool CMainDlg::IsOwnWindow(HWND window) const {
  // The full-screen window counts too, because the player is reparented into it there.
  if (!window) return false;
  if (window == hwnd() || ::IsChild(hwnd(), window)) return true;
  HWND full = full_screen_window();
  return full && (window == full || ::IsChild(full, window));
}

HWND CMainDlg::StreamPlayerWindow() {
  // Null until the player and its inner picture window both exist.
  if (!player_ || !player_->IsWindow() || !player_->player().IsWindow()) return nullptr;
  return player_->player().hwnd();
}

HWND CMainDlg::full_screen_window() const {
  return full_screen_ && full_screen_->IsWindow() ? full_screen_->hwnd() : nullptr;
}

HWND CMainDlg::DialogOwner() const {
  // A dialog owned by the main window would lie under the topmost full-screen window.
  HWND full = full_screen_window();
  return full ? full : hwnd();
}

bool CMainDlg::HandleViewerKey(const MSG& msg) {
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  // True only when the key went to the picture window itself and a player exists.
  const bool on_picture = msg.hwnd == StreamPlayerWindow() && player_;
  switch (msg.wParam) {
    case VK_F11:
      ToggleFullScreen();
      return true;
    case VK_ESCAPE:
      // Escape leaves full screen before it closes the search; with neither, it falls through to
      // be dropped in PreTranslateMessage.
      if (full_screen_) {
        LeaveFullScreen();
      } else if (search_) {
        CloseSearch();
      } else {
        return false;
      }
      return true;
    case VK_RETURN:
      // Enter plays the selected match only from the search field or its list.
      if (!search_ || (msg.hwnd != search_->field() && msg.hwnd != search_->list())) return false;
      search_->PlaySelected();
      return true;
    case 'F':
      // Ctrl+F opens an empty search unless Alt is also down.
      if (!control || ::GetKeyState(VK_MENU) < 0) return false;
      OpenSearch(u"");
      return true;
    case VK_F1:
      ShowKeysHelp();
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      // Page Up and Page Down are always consumed, even while the tree does not exist.
      if (tree_.IsWindow()) tree_.ZapChannel(msg.wParam == VK_NEXT);
      return true;
    case VK_UP:
    case VK_DOWN:
      // Up and Down: with Ctrl they zap, in the search field they move the selection, on the
      // picture they change the volume, and anywhere else they keep their default meaning, such as
      // tree navigation.
      if (control) {
        if (tree_.IsWindow()) tree_.ZapChannel(msg.wParam == VK_DOWN);
        return true;
      }
      if (search_ && msg.hwnd == search_->field()) {
        search_->MoveSelection(msg.wParam == VK_UP ? -1 : 1);
        return true;
      }
      if (!on_picture) return false;
      player_->ChangeVolume(msg.wParam == VK_UP ? 1 : -1);
      return true;
    case 'M':
      if (!on_picture || control) return false;
      player_->ToggleMute();
      return true;
    default:
      return false;
  }
}

bool CMainDlg::HandleWheel(const MSG& msg) {
  // The wheel goes to the window with the focus; what the pointer is over
  // decides here.
  HWND picture = StreamPlayerWindow();
  // WM_MOUSEWHEEL carries screen coordinates, so they are compared with the picture's screen
  // rectangle.
  if (!picture || !::IsWindowVisible(picture)) return false;
  RECT place{};
  ::GetWindowRect(picture, &place);
  const POINT at{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  if (!::PtInRect(&place, at)) return false;
  // Wheels with finer notches send parts of one; they add up.
  wheel_rest_ += GET_WHEEL_DELTA_WPARAM(msg.wParam);
  // Division truncates toward zero. Deltas of 40, 40, 40 give a rest of 120, so one step and a
  // rest of 0; a delta of −200 gives −1 step with −80 left. The message is consumed even when no
  // step results.
  const int steps = wheel_rest_ / WHEEL_DELTA;
  wheel_rest_ -= steps * WHEEL_DELTA;
  if (steps != 0) player_->ChangeVolume(steps);
  return true;
}

void CMainDlg::ToggleFullScreen() {
  if (full_screen_) {
    LeaveFullScreen();
  } else {
    EnterFullScreen();
  }
}

void CMainDlg::EnterFullScreen() {
  // Nothing happens when full screen is already on or there is no player window.
  if (full_screen_ || !player_ || !player_->IsWindow()) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd(), MONITOR_DEFAULTTONEAREST), &monitor)) return;
  auto window = std::make_unique<CFullScreenWindow>(hwnd());
  // If creation fails, nothing has changed yet, and the player stays where it is.
  if (!window->Create(hwnd(), monitor.rcMonitor, u"ZEVA", WS_POPUP | WS_CLIPCHILDREN,
                      WS_EX_TOPMOST)) {
    return;
  }
  HWND player = player_->hwnd();
  // Saved in main-window client coordinates: the RECT is mapped as two points from the screen.
  player_place_ = player_->WindowRect();
  ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&player_place_), 2);
  // The sibling above the player, so leaving can restore the player's z-order.
  player_after_ = ::GetWindow(player, GW_HWNDPREV);
  focus_before_full_screen_ = ::GetFocus();
  HWND picture = StreamPlayerWindow();
  window->set_picture(picture);
  // full_screen_ is set before the reparenting, so IsOwnWindow already counts the new window.
  full_screen_ = std::move(window);
  ::SetParent(player, full_screen_->hwnd());
  // Created without a child, the window's own OnSize had nothing to move, so the player is sized
  // here in the same way.
  const RECT client = full_screen_->ClientRect();
  ::MoveWindow(player, 0, -kPlayerStripHeight, client.right, client.bottom + kPlayerStripHeight,
               TRUE);
  player_->set_announce_channels(true);
  ::ShowWindow(full_screen_->hwnd(), SW_SHOW);
  ::SetForegroundWindow(full_screen_->hwnd());
  if (picture) ::SetFocus(picture);
}

void CMainDlg::LeaveFullScreen() {
  if (!full_screen_) return;
  // Moving ownership into a local makes full_screen_ null while the player moves back and the
  // focus is restored; the window is destroyed only at the end.
  std::unique_ptr<Window> window = std::move(full_screen_);
  if (player_ && player_->IsWindow()) {
    player_->set_announce_channels(false);
    HWND player = player_->hwnd();
    ::SetParent(player, hwnd());
    const RECT& r = player_place_;
    // The saved sibling is used only if it is still a child of the main window; otherwise the
    // player goes to the top.
    HWND after = player_after_ && ::GetParent(player_after_) == hwnd() ? player_after_ : HWND_TOP;
    ::SetWindowPos(player, after, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOACTIVATE);
  }
  // The main window is made active before the full-screen one goes, so the
  // system never picks some other window to activate in between.
  HWND focus = focus_before_full_screen_;
  focus_before_full_screen_ = nullptr;
  ::SetForegroundWindow(hwnd());
  // The old focus is restored only if that window still exists and still belongs here.
  if (focus && ::IsWindow(focus) && IsOwnWindow(focus)) ::SetFocus(focus);
  window.reset();
}

// ---- finding a channel ----

void CMainDlg::OpenSearch(TextView text) {
  // No search while full screen. An open panel just takes the focus, and `text` is ignored.
  if (full_screen_ || !tree_.IsWindow()) return;
  if (search_) {
    ::SetFocus(search_->field());
    return;
  }
  if (list_hidden_) ShowChannelList();
  // The index is made at the first search, not at every start.
  if (!search_index_) {
    // The index is built once from the catalogue loaded in OnInitDialog and kept for the window's
    // lifetime.
    search_index_ = std::make_unique<ChannelSearchIndex>(PlanChannelTree(groups_, channels_));
  }
  auto panel = std::make_unique<CChannelSearchPanel>(
      *search_index_, [this](const ChannelEntry& channel) { PlaySearchMatch(channel); });
  RECT place = tree_.WindowRect();
  ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&place), 2);
  // The panel covers the tree's rectangle in client coordinates. If it fails to open, it is
  // dropped and the tree stays shown.
  if (!panel->Open(hwnd(), place, text)) return;
  search_ = std::move(panel);
  // The tree is only hidden: it comes back as it was.
  tree_.Show(SW_HIDE);
}

void CMainDlg::CloseSearch() {
  if (!search_) return;
  // The tree is shown and focused before the panel is destroyed, so the focus does not leave with
  // the panel's windows.
  tree_.Show(SW_SHOW);
  ::SetFocus(tree_.hwnd());
  search_.reset();
}

void CMainDlg::PlaySearchMatch(const ChannelEntry& channel) {
  // Played as its tree item would be: the tree selects it, so zapping goes
  // on from there. A channel the filling has not reached yet plays as soon
  // as its item is there.
  if (HTREEITEM item = tree_.ChannelItem(&channel)) {
    search_play_pending_ = nullptr;
    tree_.PlayChannelItem(item);
  } else {
    // Points into channels_. OnTreeFilled plays it once the fill is done, and a later match
    // replaces it.
    search_play_pending_ = &channel;
  }
}

void CMainDlg::ShowKeysHelp() {
  CHelpDlg help;
  help.DoModal(DialogOwner());
}

LRESULT CMainDlg::OnLeaveFullScreen(WPARAM, LPARAM) {
  LeaveFullScreen();
  return 0;
}

// ---- layout and painting ----

void CMainDlg::PlaceTree(int cx, int cy) {
  // The tree's own layout always assumes a visible list, since it is placed even while hidden.
  const MainLayout layout = ComputeMainLayout(cx, cy, false);
  client_rect_ = ClientRect();
  if (!tree_.IsWindow()) return;
  MoveChild(tree_.hwnd(), layout.tree);
  if (search_) {
    // The search panel gets the same rectangle as the tree, as a RECT: right = x + width, bottom =
    // y + height.
    search_->Place(RECT{layout.tree.x, layout.tree.y, layout.tree.x + layout.tree.width,
                        layout.tree.y + layout.tree.height});
  }
  const RECT strip{layout.tree_strip.x, layout.tree_strip.y,
                   layout.tree_strip.x + layout.tree_strip.width,
                   layout.tree_strip.y + layout.tree_strip.height};
  InvalidateRect(strip, true);
}

LRESULT CMainDlg::OnSize(WPARAM, LPARAM lparam) {
  const int cx = LOWORD(lparam);
  const int cy = HIWORD(lparam);
  // The player's width follows the tree's visibility.
  // (A search shows in the tree's place while the tree is hidden.)
  const bool tree_hidden = tree_.IsWindow() && !::IsWindowVisible(tree_.hwnd()) && !search_;
  const MainLayout layout = ComputeMainLayout(cx, cy, tree_hidden);
  if (hide_arrow_.IsWindow()) MoveChild(hide_arrow_.hwnd(), layout.hide_arrow);
  if (show_arrow_.IsWindow()) MoveChild(show_arrow_.hwnd(), layout.show_arrow);
  PlaceTree(cx, cy);
  if (player_ && player_->IsWindow()) MoveChild(player_->hwnd(), layout.player);
  // Caption items move with the size, so their tooltips are registered again.
  RegisterCaptionTools();
  Invalidate();
  // Repaints at once instead of waiting for the next paint message.
  Update();
  return 0;
}

LRESULT CMainDlg::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  // Minimised, only the icon is drawn, centred in the client area.
  if (::IsIconic(hwnd())) {
    const RECT client = ClientRect();
    ::SendMessageW(hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0);
    const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    ::DrawIcon(dc, x, y, icon_);
    return 0;
  }
  const RECT r = client_rect_;
  const int h = r.bottom - r.top;
  Line(dc, 1, 0, 1, h, 1, kFrameLineColour);
  // The right edge is a two-pixel frame line with a one-pixel black line inside it; the bottom
  // line sits two pixels above the edge.
  Line(dc, r.right - 2, r.top, r.right - 2, r.bottom - 1, 2, kFrameLineColour);
  Line(dc, r.right - 3, r.top, r.right - 3, r.bottom - 1, 1, RGB(0, 0, 0));
  Line(dc, r.left, r.bottom - 2, r.right, r.bottom - 2, 2, kFrameLineColour);
  if (splitter_ && player_ && player_->IsWindow()) {
    const int player_width = player_->ClientRect().right;
    // Two 7-pixel-wide copies of the splitter bitmap, one pixel apart, start just past the
    // player's width; the 7×452 source is stretched to the client height minus one.
    for (int x : {r.left + player_width + 1, r.left + player_width + 2}) {
      StretchBitmap(dc, RECT{x, 0, x + 7, h - 1}, splitter_.Get(), 7, 452);
    }
  }
  // The rounded shape follows the window's size; setting it again for the
  // same size would change nothing.
  const RECT window = WindowRect();
  const SIZE size{window.right - window.left, window.bottom - window.top};
  if (size.cx != region_size_.cx || size.cy != region_size_.cy) {
    region_size_ = size;
    ::SetWindowRgn(hwnd(), ::CreateRoundRectRgn(0, 0, size.cx, size.cy, 5, 5), FALSE);
  }
  return 0;
}

// Nothing is erased: OnPaint and the children cover the area, which prevents flicker.
LRESULT CMainDlg::OnEraseBackground(WPARAM, LPARAM) { return TRUE; }

LRESULT CMainDlg::OnCtlColorDialog(WPARAM, LPARAM) {
  // Falls back to the stock black brush before OnInitDialog has created background_.
  return reinterpret_cast<LRESULT>(background_ ? background_.Get() : ::GetStockObject(BLACK_BRUSH));
}

LRESULT CMainDlg::OnQueryDragIcon(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(icon_); }

void CMainDlg::RegisterCaptionTools() {
  if (!caption_tips_.Create(hwnd())) return;
  struct Tool {
    CaptionItem item;
    UINT id;
    const char16_t* text;
  };
  // The topmost tool's id and text are chosen from topmost_ at the time of the call.
  const Tool tools[] = {
      topmost_ ? Tool{CaptionItem::kTop, kTipTopCancel, u"맨위에 설정 취소하기 "}
               : Tool{CaptionItem::kTop, kTipTop, u"맨위에 설정 "},
      {CaptionItem::kHome, kTipHome, u"공식 웹사이트 방문하기 "},
      {CaptionItem::kFeedback, kTipFeedback, u"피드백 "},
      {CaptionItem::kAuto, kTipAuto, u"온라인 업그레이드 "},
  };
  for (const Tool& tool : tools) {
    // The frame gives screen rectangles; the tooltips need client coordinates.
    RECT rect = frame_.ItemScreenRect(tool.item);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&rect), 2);
    caption_tips_.AddTool(tool.id, rect, tool.text);
  }
}

// ---- the list, topmost, the window ----

void CMainDlg::HideChannelList() {
  if (list_hidden_) return;
  // An open search is closed so that it does not remain over a hidden list.
  CloseSearch();
  hide_arrow_.Show(SW_HIDE);
  // Maximised, the window cannot narrow, so the player is widened by kListWidth into the list's
  // space instead.
  if (::IsZoomed(hwnd())) {
    tree_.Show(SW_HIDE);
    if (player_ && player_->IsWindow()) {
      RECT r = player_->WindowRect();
      ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
      player_->Move(r.left, r.top, r.right - r.left + kListWidth, r.bottom - r.top);
    }
  } else {
    // The tree is hidden before the resize so that the OnSize it triggers lays out the window
    // without the list.
    tree_.Show(SW_HIDE);
    const RECT w = WindowRect();
    ::SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, w.right - w.left - kListWidth, w.bottom - w.top,
                   SWP_NOMOVE);
  }
  show_arrow_.Show(SW_SHOW);
  Invalidate();
  list_hidden_ = 1;
  if (topmost_) ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainDlg::ShowChannelList() {
  if (!list_hidden_) return;
  // Maximised, the player narrows before the tree reappears in the space it freed.
  if (::IsZoomed(hwnd())) {
    if (player_ && player_->IsWindow()) {
      RECT r = player_->WindowRect();
      ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
      player_->Move(r.left, r.top, r.right - r.left - kListWidth, r.bottom - r.top);
    }
    tree_.Show(SW_SHOW);
  } else {
    tree_.Show(SW_SHOW);
    const RECT w = WindowRect();
    ::SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, w.right - w.left + kListWidth, w.bottom - w.top,
                   SWP_NOMOVE);
  }
  show_arrow_.Show(SW_HIDE);
  hide_arrow_.Show(SW_SHOW);
  Invalidate();
  list_hidden_ = 0;
  if (topmost_) ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CMainDlg::SetTopmost() {
  ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  topmost_ = 1;
}

void CMainDlg::ClearTopmost() {
  ::SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  topmost_ = 0;
}

void CMainDlg::ShowMainWindow() {
  // ShowWindow returns the previous visibility. A visible window is minimised and restored, which
  // brings it forward; a hidden one, such as when only the tray icon shows, is shown normally.
  const bool was_visible = ::ShowWindow(hwnd(), SW_MINIMIZE) != FALSE;
  if (was_visible) {
    Invalidate();
    ::ShowWindow(hwnd(), SW_RESTORE);
    Invalidate();
  } else {
    ::ShowWindow(hwnd(), SW_SHOWNORMAL);
    Update();
  }
}

void CMainDlg::OpenConfiguredPage(TextView key) {
  const Text page = ReadConfigValue(session_.program_directory, kConfigSection, key, kConfigFile);
  // A missing or empty config value opens nothing.
  if (!page.empty()) ShellOpen(page);
}

void CMainDlg::OpenHomePage() { OpenConfiguredPage(u"HomePage"); }

void CMainDlg::OpenFeedbackPage() { OpenConfiguredPage(u"FeedBack"); }

void CMainDlg::StartUpdater() {
  // A running updater is brought forward instead of starting a second copy.
  if (HWND updater = ::FindWindowW(nullptr, kUpdaterWindowTitle)) {
    ::BringWindowToTop(updater);
    ::ShowWindow(updater, SW_SHOW);
    return;
  }
  StartProgram(session_.program_directory + u"\\Patchkin.exe");
}

void CMainDlg::ShowAbout() {
  CAboutDlg about;
  about.DoModal(hwnd());
}

// ---- messages ----

LRESULT CMainDlg::OnAboutCommand(WPARAM, LPARAM) {
  ShowAbout();
  return 0;
}

LRESULT CMainDlg::OnHideList(WPARAM, LPARAM) {
  HideChannelList();
  return 0;
}

LRESULT CMainDlg::OnShowList(WPARAM, LPARAM) {
  ShowChannelList();
  return 0;
}

LRESULT CMainDlg::OnTrayShow(WPARAM, LPARAM) {
  ShowMainWindow();
  return 0;
}

LRESULT CMainDlg::OnTrayExit(WPARAM, LPARAM) {
  DestroyWindow();
  return 0;
}

LRESULT CMainDlg::OnTrayHome(WPARAM, LPARAM) {
  OpenHomePage();
  return 0;
}

LRESULT CMainDlg::OnTrayAbout(WPARAM, LPARAM) {
  ShowAbout();
  return 0;
}

LRESULT CMainDlg::OnTrayUpdate(WPARAM, LPARAM) {
  StartUpdater();
  return 0;
}

LRESULT CMainDlg::OnTrayNotify(WPARAM wparam, LPARAM lparam) {
  return tray_.HandleNotification(wparam, lparam);
}

LRESULT CMainDlg::OnPlayChannel(WPARAM wparam, LPARAM lparam) {
  // Only the plain request, with both parameters zero, is handled, and only while a player window
  // exists.
  if (wparam != 0 || lparam != 0 || !player_ || !player_->IsWindow()) return 0;
  PlayChosenChannel();
  return 0;
}

void CMainDlg::PlayChosenChannel() {
  // The record the chosen item links to decides, not its label: a label may
  // be shortened with ".." and a free channel's own name may end in "VIP".
  const ChannelEntry* chosen = tree_.chosen_channel();
  RunPlayDispatch(DialogOwner(), chosen, session_, [this, chosen] {
    // The window may have been closed from the tray while a dialog was open.
    if (!player_ || !player_->IsWindow()) return;
    player_->PostMessage(WM_START_PLAYER);
    if (chosen) {
      // The mark stays on disk while a channel plays; if the program ends abnormally, the next
      // start sees was_playing.
      RememberPlayingChannel(session_.program_directory, *chosen);
      channel_playing_marked_ = true;
    }
  });
}

LRESULT CMainDlg::OnTreeFilled(WPARAM, LPARAM) {
  // The viewer's own choice comes before the last run's channel.
  if (const ChannelEntry* chosen = search_play_pending_) {
    search_play_pending_ = nullptr;
    restore_last_channel_ = false;
    tree_.PlayChannelItem(tree_.ChannelItem(chosen));
    return 0;
  }
  // The last channel is looked for only after the first fill.
  if (!restore_last_channel_) return 0;
  restore_last_channel_ = false;
  const ChannelEntry* last = FindLastChannel(channels_, last_channel_);
  HTREEITEM item = last ? tree_.ChannelItem(last) : nullptr;
  if (!item) return 0;
  // A free channel plays again, unless the last run ended while it played
  // (it may be what ended it); a paid one waits for the viewer, who may
  // have no session that can watch it yet.
  if (IsFreeChannel(*last) && !last_channel_.was_playing) {
    tree_.PlayChannelItem(item);
  } else {
    tree_.SelectChannelItem(item);
  }
  return 0;
}

LRESULT CMainDlg::OnDestroy(WPARAM, LPARAM) {
  ::RemovePropW(hwnd(), kMainWindowProperty);
  // A normal end: the channel playing now did not end the program.
  if (channel_playing_marked_) ClearChannelPlaying(session_.program_directory);
  // The player goes first: while full screen its window is a child of the full-screen window, and
  // destroying that window would destroy the player's window too.
  player_.reset();
  full_screen_.reset();
  search_.reset();
  tray_.RemoveIcon();
  caption_tips_.Destroy();
  button_tips_.Destroy();
  return Default();
}

}  // namespace zeva
