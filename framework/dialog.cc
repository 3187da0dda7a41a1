#include "framework/dialog.h"

#include <cstring>
#include <string>

#include "framework/creation_hook.h"
#include "framework/resources.h"

namespace zeva {
namespace {

// The window style a template asks for. The dialog manager creates the window
// hidden and shows it after WM_INITDIALOG, so the window's own style does not
// tell whether the template was visible.
DWORD TemplateStyle(const void* data) {
  const auto* words = static_cast<const WORD*>(data);
  DWORD style;
  if (words[0] == 1 && words[1] == 0xFFFF) {
    // DLGTEMPLATEEX: version, signature, help id, extended style, style.
    std::memcpy(&style, words + 6, sizeof(style));
  } else {
    std::memcpy(&style, data, sizeof(style));
  }
  return style;
}

}  // namespace

Dialog::~Dialog() {
  if (IsWindow()) DestroyWindow();
}

// The dialog's own procedure handles nothing: the framework's subclass sits in
// front of the dialog manager's procedure and answers messages there, so a
// handler's result is the message's result (no DWLP_MSGRESULT).
INT_PTR CALLBACK Dialog::DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

bool Dialog::CreateFromTemplate(HWND owner) {
  if (hwnd()) return false;
  HINSTANCE instance = ResourceInstance();
  HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(template_id_), MAKEINTRESOURCEW(5));
  if (!found) return false;
  HGLOBAL loaded = ::LoadResource(instance, found);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return false;
  ended_ = false;
  result_ = -1;
  template_style_ = TemplateStyle(data);
  HWND created;
  {
    CreationHook hook(this);
    created = ::CreateDialogIndirectParamW(instance, static_cast<const DLGTEMPLATE*>(data), owner,
                                           &Dialog::DialogProc, 0);
  }
  return created && created == hwnd();
}

bool Dialog::Create(HWND owner) { return CreateFromTemplate(owner); }

INT_PTR Dialog::DoModal(HWND owner) {
  if (in_modal_loop_) return -1;
  // As a dialog box: the owner's top-level window takes no input while the
  // dialog runs, from its initialisation on.
  HWND top_owner = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
  bool reenable_owner = top_owner && ::IsWindowEnabled(top_owner);
  if (reenable_owner) ::EnableWindow(top_owner, FALSE);
  // Set before creation: an EndDialog from OnInitDialog ends the loop before it starts.
  in_modal_loop_ = true;
  if (!CreateFromTemplate(owner)) {
    in_modal_loop_ = false;
    if (reenable_owner) ::EnableWindow(top_owner, TRUE);
    return -1;
  }
  HWND dialog = hwnd();
  if (!ended_ && ::IsWindow(dialog) && !::IsWindowVisible(dialog)) {
    ::ShowWindow(dialog, SW_SHOWNORMAL);
  }
  MSG msg;
  while (!ended_ && ::IsWindow(dialog)) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT ends the loop and goes on to the loop outside.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    bool handled = false;
    try {
      handled = PreTranslateMessage(msg);
    } catch (...) {
      handled = false;
    }
    if (handled) continue;
    if (::IsWindow(dialog) && ::IsDialogMessageW(dialog, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  in_modal_loop_ = false;
  // The owner is enabled before the dialog goes, so activation returns to it.
  if (reenable_owner) ::EnableWindow(top_owner, TRUE);
  if (::IsWindow(dialog)) {
    if (owner && ::GetActiveWindow() == dialog) ::SetActiveWindow(top_owner);
    ::DestroyWindow(dialog);
  }
  return result_;
}

void Dialog::EndDialog(INT_PTR result) {
  result_ = result;
  ended_ = true;
  if (in_modal_loop_) {
    // Wakes the loop up if it is waiting in GetMessage.
    ::PostMessageW(hwnd(), WM_NULL, 0, 0);
  } else if (IsWindow()) {
    DestroyWindow();
  }
}

bool Dialog::ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (message) {
    case WM_INITDIALOG: {
      const RECT before = WindowRect();
      result = OnInitDialog();
      // A dialog box that stays hidden until it is shown and did not place
      // itself comes up centred; a template that is visible from the start
      // (a main window at the screen's corner) keeps its own position.
      const RECT after = WindowRect();
      if (IsWindow() && !(template_style_ & WS_VISIBLE) && !(Style() & (WS_VISIBLE | WS_CHILD)) &&
          before.left == after.left && before.top == after.top) {
        CenterWindow();
      }
      return true;
    }
    case WM_COMMAND:
      // Menu items and accelerators (lparam 0) and button clicks; other
      // notifications of controls that happen to carry these ids are not commands.
      if (lparam != 0 && HIWORD(wparam) != BN_CLICKED) return false;
      if (LOWORD(wparam) == IDOK) {
        OnOK();
        result = 0;
        return true;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        OnCancel();
        result = 0;
        return true;
      }
      return false;
    default:
      return false;
  }
}

void Dialog::OnFinalMessage() { ended_ = true; }

void Dialog::CenterWindow() const {
  RECT window = WindowRect();
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;
  // Over the owner while it can be seen, else over the work area of the
  // monitor the dialog is on; never outside that work area.
  HWND owner = ::GetWindow(hwnd(), GW_OWNER);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : hwnd(), MONITOR_DEFAULTTONEAREST),
                    &monitor);
  const RECT area = monitor.rcWork;
  RECT centre_on = area;
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &centre_on);
  int x = (centre_on.left + centre_on.right) / 2 - width / 2;
  int y = (centre_on.top + centre_on.bottom) / 2 - height / 2;
  if (x + width > area.right) x = area.right - width;
  if (x < area.left) x = area.left;
  if (y + height > area.bottom) y = area.bottom - height;
  if (y < area.top) y = area.top;
  ::SetWindowPos(hwnd(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Text Dialog::ItemText(UINT id) const {
  HWND item = Item(id);
  int length = item ? ::GetWindowTextLengthW(item) : 0;
  if (length <= 0) return {};
  std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
  int copied = ::GetWindowTextW(item, buffer.data(), length + 1);
  buffer.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return Text(FromWin(buffer));
}

bool Dialog::SetItemText(UINT id, TextView text) const {
  std::wstring value(WinView(text));
  return ::SetDlgItemTextW(hwnd(), static_cast<int>(id), value.c_str()) != FALSE;
}

void Dialog::FocusItem(UINT id) const {
  if (HWND item = Item(id)) ::SetFocus(item);
}

}  // namespace zeva
