// Works a running ZEVA.exe from another process as a user would: finds its
// main window by the window property the client sets, and sends its tree,
// buttons and tray icon the messages clicks would. Only messages without
// pointers cross the process boundary, so tree items are named by position
// (group index, channel index), not by text.
#pragma once

#include <windows.h>
// The common controls' declarations need windows.h first.
#include <commctrl.h>

#include <functional>
#include <string>

namespace zeva::driver {

inline constexpr int kTreeId = 1000;
inline constexpr int kPlayerControlId = 1001;
inline constexpr int kHideListId = 1005;
inline constexpr int kShowListId = 1014;
inline constexpr UINT kTrayNotify = WM_USER + 110;
inline constexpr UINT kTrayIconId = 162;
inline constexpr UINT kTrayAbout = 32779;

inline bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  const ULONGLONG end = ::GetTickCount64() + ms;
  while (!done()) {
    if (::GetTickCount64() > end) return false;
    ::Sleep(30);
  }
  return true;
}

// The top-level window of process `pid` (any process for 0) that carries the
// property "ZEVA ".
inline HWND FindMainWindow(DWORD pid = 0) {
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    if ((pid == 0 || owner == pid) && ::GetPropW(w, L"ZEVA ")) return w;
  }
  return nullptr;
}

inline HWND WaitForMainWindow(DWORD pid, DWORD ms) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindMainWindow(pid)) != nullptr; }, ms);
  return found;
}

inline HWND Tree(HWND main) { return ::GetDlgItem(main, kTreeId); }
inline HWND PlayerWindow(HWND main) { return ::FindWindowExW(main, nullptr, L"#32770", nullptr); }
inline HWND PlayerControl(HWND main) { return ::GetDlgItem(PlayerWindow(main), kPlayerControlId); }
// The player control's text is its status: empty while a channel plays.
inline std::wstring PlayerStatus(HWND control) {
  wchar_t buffer[256] = {};
  ::GetWindowTextW(control, buffer, 256);
  return buffer;
}

inline int ClientWidth(HWND w) {
  RECT r{};
  ::GetClientRect(w, &r);
  return r.right;
}
inline int WindowWidth(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return r.right - r.left;
}

inline int CountSiblings(HWND tree, HTREEITEM first) {
  int n = 0;
  for (HTREEITEM i = first; i; i = TreeView_GetNextSibling(tree, i)) ++n;
  return n;
}
inline int GroupCount(HWND main) { return CountSiblings(Tree(main), TreeView_GetRoot(Tree(main))); }
inline int ItemCount(HWND main) { return int(TreeView_GetCount(Tree(main))); }

inline HTREEITEM Group(HWND main, int group) {
  HWND tree = Tree(main);
  HTREEITEM item = TreeView_GetRoot(tree);
  for (int i = 0; item && i < group; ++i) item = TreeView_GetNextSibling(tree, item);
  return item;
}
inline HTREEITEM Channel(HWND main, int group, int channel) {
  HWND tree = Tree(main);
  HTREEITEM item = Group(main, group);
  item = item ? TreeView_GetChild(tree, item) : nullptr;
  for (int i = 0; item && i < channel; ++i) item = TreeView_GetNextSibling(tree, item);
  return item;
}

// The client point in the middle of a channel's row, from its place among
// the visible rows (rows are 25 pixels high); {-1, -1} when not visible.
inline POINT ChannelPoint(HWND main, int group, int channel) {
  HWND tree = Tree(main);
  HTREEITEM item = Channel(main, group, channel);
  if (!item) return {-1, -1};
  TreeView_EnsureVisible(tree, item);
  int row = 0;
  for (HTREEITEM i = TreeView_GetFirstVisible(tree); i;
       i = TreeView_GetNextVisible(tree, i), ++row) {
    if (i == item) return {60, row * 25 + 12};
  }
  return {-1, -1};
}

// Selects the channel and double-clicks the tree, as a user's double-click
// on the row does.
inline bool DoubleClickChannel(HWND main, int group, int channel) {
  HTREEITEM item = Channel(main, group, channel);
  if (!item) return false;
  HWND tree = Tree(main);
  const POINT at = ChannelPoint(main, group, channel);
  if (at.x < 0) return false;
  TreeView_SelectItem(tree, item);
  return ::PostMessageW(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y)) != FALSE;
}

// A key pressed while `focus` has the keyboard.
inline bool PressKey(HWND focus, UINT key) {
  return ::PostMessageW(focus, WM_KEYDOWN, key, 1) != FALSE &&
         ::PostMessageW(focus, WM_KEYUP, key, 0xC0000001) != FALSE;
}

// Notches of the mouse wheel (up: positive) with the pointer over the middle
// of `under`, delivered as the system does to the window with the focus.
inline bool TurnWheel(HWND focus, HWND under, int notches) {
  RECT r{};
  ::GetWindowRect(under, &r);
  return ::PostMessageW(focus, WM_MOUSEWHEEL, MAKEWPARAM(0, notches * WHEEL_DELTA),
                        MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2)) != FALSE;
}

inline bool ClickButton(HWND main, int id) {
  return ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(::GetDlgItem(main, id))) != FALSE;
}

// The colour the screen shows at a point of a window's client area.
inline COLORREF ScreenPixel(HWND window, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(window, &p);
  HDC screen = ::GetDC(nullptr);
  const COLORREF colour = ::GetPixel(screen, p.x, p.y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

// The visible pop-up menu window (#32768) of process `pid`.
inline HWND FindMenuWindow(DWORD pid) {
  for (HWND w = ::FindWindowW(L"#32768", nullptr); w;
       w = ::FindWindowExW(nullptr, w, L"#32768", nullptr)) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    if (owner == pid && ::IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// A right click on the tray icon: the client opens its tray menu.
inline bool OpenTrayMenu(HWND main) {
  return ::PostMessageW(main, kTrayNotify, kTrayIconId, WM_RBUTTONUP) != FALSE;
}

// Chooses the last item of an open menu with the keyboard (Up from no
// selection wraps to the last item, then Enter).
inline void ChooseLastMenuItem(HWND main) {
  for (UINT key : {UINT(VK_UP), UINT(VK_RETURN)}) {
    ::PostMessageW(main, WM_KEYDOWN, key, 1);
    ::PostMessageW(main, WM_KEYUP, key, 0xC0000001);
    ::Sleep(150);
  }
}

}  // namespace zeva::driver
