/*
 * Wraps a tooltip control window and its tools: each add or query fills a TTTOOLINFOW for the
 * owner and sends it to the control, its text held in a local copy only for the call.
 */
#include "framework/tooltip.h"

#include <commctrl.h>

#include <string>

namespace zeva {
namespace {

// The size every comctl32 version accepts (version 6 also takes the larger one).
const UINT kToolInfoSize = TTTOOLINFOW_V2_SIZE;

}  // namespace

bool ToolTip::Create(HWND owner, DWORD style) {
  Destroy();
  owner_ = owner;
  // WS_EX_TOPMOST keeps the tip above other windows, and the owner as parent ties the popup to it.
  window_.Reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr));
  return window_.IsValid();
}

void ToolTip::Destroy() {
  window_.Reset();
  owner_ = nullptr;
}

void ToolTip::Activate(bool active) const {
  if (window_) ::SendMessageW(window_.Get(), TTM_ACTIVATE, active ? TRUE : FALSE, 0);
}

bool ToolTip::AddTool(HWND tool, TextView text) const {
  if (!window_ || !tool) return false;
  std::wstring value(WinView(text));
  TTTOOLINFOW info{};
  info.cbSize = kToolInfoSize;
  // TTF_IDISHWND makes uId the tool's window handle, so the tool is the whole child window.
  info.uFlags = TTF_IDISHWND;
  info.hwnd = owner_;
  info.uId = reinterpret_cast<UINT_PTR>(tool);
  info.lpszText = value.data();
  return ::SendMessageW(window_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

int ToolTip::ToolCount() const {
  return window_ ? static_cast<int>(::SendMessageW(window_.Get(), TTM_GETTOOLCOUNT, 0, 0)) : 0;
}

void ToolTip::RelayEvent(const MSG& msg) const {
  if (!window_) return;
  bool mouse = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
               (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK);
  if (!mouse) return;
  // The local copy lets a writable MSG pointer go in the LPARAM without casting away const.
  MSG copy = msg;
  ::SendMessageW(window_.Get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
}

bool CRectToolTip::AddTool(UINT id, const RECT& rect, TextView text) const {
  if (!window_) return false;
  std::wstring value(WinView(text));
  TTTOOLINFOW info{};
  info.cbSize = kToolInfoSize;
  info.uFlags = TTF_SUBCLASS;
  info.hwnd = owner_;
  // Without TTF_IDISHWND, uId is the caller's own id and rect places the tool in the owner's
  // client area.
  info.uId = id;
  info.rect = rect;
  info.lpszText = value.data();
  return ::SendMessageW(window_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

bool CRectToolTip::GetTool(UINT id, RECT* rect, Text* text) const {
  if (!window_) return false;
  // Zero-filled so the text read back is terminated even when the control writes nothing.
  wchar_t buffer[256] = {};
  TTTOOLINFOW info{};
  info.cbSize = kToolInfoSize;
  info.hwnd = owner_;
  info.uId = id;
  info.lpszText = buffer;  // the control copies at most 80 characters
  if (!::SendMessageW(window_.Get(), TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info))) {
    return false;
  }
  if (rect) *rect = info.rect;
  if (text) *text = Text(FromWin(buffer));
  return true;
}

}  // namespace zeva
