#include "client/tray_icon.h"

#include <algorithm>
#include <string>

#include "framework/handle.h"
#include "framework/resources.h"
#include "resources/zeva_ids.h"

namespace zeva {
namespace {

#ifdef NOTIFYICONDATAW_V2_SIZE
static_assert(NOTIFYICONDATAW_V2_SIZE == CTrayIcon::kRecordSize);
#endif

struct MenuText {
  UINT command;
  const wchar_t* text;
};
constexpr MenuText kMenuTexts[] = {
    {ID_TRAY_SHOW, L" 메인창 보이기 "},       {ID_TRAY_HOME, L" 공식 웹사이트 열기 "},
    {ID_TRAY_UPDATE, L" 프로그램 업그레이드 "}, {ID_TRAY_ABOUT, L" 프로그램 정보 "},
    {ID_TRAY_EXIT, L" 끝내기 "},
};

bool SystemMajorVersionAtLeast4() {
  // GetVersion's low byte is the major version (the manifest-less answer is
  // enough: every system that runs this program is far above 4).
  return LOBYTE(LOWORD(::GetVersion())) >= 4;
}

}  // namespace

CTrayIcon::CTrayIcon() : taskbar_created_(::RegisterWindowMessageW(L"TaskbarCreated")) {}

CTrayIcon::~CTrayIcon() { RemoveIcon(); }

void CTrayIcon::SetTip(TextView tip) {
  const size_t n = std::min<size_t>(tip.size(), 127);
  std::copy_n(tip.data(), n, reinterpret_cast<char16_t*>(data_.szTip));
  data_.szTip[n] = L'\0';
}

Text CTrayIcon::tip() const { return Text(FromWin(data_.szTip)); }

bool CTrayIcon::CreateIcon(HWND owner, UINT callback_message, TextView tip, HICON icon, UINT id) {
  if (!SystemMajorVersionAtLeast4() || !owner || !::IsWindow(owner)) return false;
  data_ = {};
  data_.cbSize = kRecordSize;
  data_.hWnd = owner;
  data_.uID = id;
  data_.hIcon = icon;
  data_.uCallbackMessage = callback_message;
  SetTip(tip);
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  wanted_ = true;
  enabled_ = ::Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
  return enabled_;
}

bool CTrayIcon::SetTipText(TextView tip) {
  if (!enabled_) return false;
  data_.uFlags = NIF_TIP;
  SetTip(tip);
  return ::Shell_NotifyIconW(NIM_MODIFY, &data_) != FALSE;
}

void CTrayIcon::RemoveIcon() {
  wanted_ = false;
  if (!enabled_) return;
  data_.uFlags = 0;
  ::Shell_NotifyIconW(NIM_DELETE, &data_);
  enabled_ = false;
  wanted_ = false;
}

LRESULT CTrayIcon::HandleNotification(WPARAM wparam, LPARAM lparam) {
  if (wparam != data_.uID) return 0;
  switch (LOWORD(lparam)) {
    case WM_RBUTTONUP:
      ShowMenu();
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      ::SetForegroundWindow(data_.hWnd);
      ::ShowWindow(data_.hWnd, SW_RESTORE);
      return 1;
    case WM_MOUSEMOVE:
      SetTipText(u"Brimel  2011");
      return 1;
    default:
      return 1;
  }
}

void CTrayIcon::ShowMenu() {
  ScopedMenu menu(::LoadMenuW(ResourceInstance(), MAKEINTRESOURCEW(data_.uID)));
  HMENU popup = menu ? ::GetSubMenu(menu.Get(), 0) : nullptr;
  if (!popup) return;
  ::SetMenuDefaultItem(popup, 0, TRUE);
  for (const MenuText& item : kMenuTexts) {
    ::ModifyMenuW(popup, item.command, MF_BYCOMMAND | MF_STRING, item.command, item.text);
  }
  POINT at{};
  ::GetCursorPos(&at);
  // Without the owner in front, the menu does not close when the user
  // clicks elsewhere.
  ::SetForegroundWindow(data_.hWnd);
  ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, at.x, at.y, 0,
                   data_.hWnd, nullptr);
  ::PostMessageW(data_.hWnd, WM_NULL, 0, 0);
}

bool CTrayIcon::HookMessage(Window& window, UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message != taskbar_created_ || !taskbar_created_ || window.hwnd() != data_.hWnd) return false;
  // A new taskbar knows no icons: add ours (again). Also when the first add
  // failed because the shell's tray was not there yet.
  if (wanted_) {
    data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    // A tray that still knows the icon refuses to add it twice.
    enabled_ = ::Shell_NotifyIconW(NIM_ADD, &data_) != FALSE ||
               ::Shell_NotifyIconW(NIM_MODIFY, &data_) != FALSE;
  }
  result = 0;
  return true;
}

}  // namespace zeva
