/*
 * Binds C++ Window objects to native windows by replacing each window's procedure with
 * SubclassProc. A process-wide table, guarded by a mutex, holds the bound object and the replaced
 * procedure for each handle. Create installs a thread-local CBT hook through CreationHook, so the
 * new window is bound at HCBT_CREATEWND, before its first message; Subclass binds an existing
 * window after PreSubclassWindow. SubclassProc looks the handle up and passes the message to
 * HandleMessage, which tries reflection to a bound child, then the hooks, then ProcessMessage,
 * then the replaced procedure. At WM_NCDESTROY the object is unbound, the table entry is removed
 * and OnFinalMessage runs.
 */
#include "framework/window.h"

#include <commctrl.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "framework/creation_hook.h"
#include "framework/menu.h"

namespace zeva {
namespace {

constexpr wchar_t kWindowClassName[] = L"ZevaWindow";

// Our subclassing: the window procedure we replaced, and the object bound to
// the window, by handle. The platform's subclass chain looks its data up in a
// window property at every message, and under Wine that costs about 0.1 ms a
// message; a table of ours costs nothing worth measuring.
struct Binding {
  Window* window = nullptr;  // none once unbound while another procedure sits above ours
  // The procedure SetWindowLongPtrW returned when SubclassProc was installed; while it is null,
  // CallOriginal and SubclassProc fall back to DefWindowProcW.
  WNDPROC original = nullptr;
};
// Guards g_bindings; it is held only around lookups and updates of the table.
std::mutex g_bindings_lock;
std::unordered_map<HWND, Binding> g_bindings;

// Returns a copy of the entry, so the lock is released before the caller dispatches the message,
// and a later erase cannot leave the caller holding a dangling entry.
std::optional<Binding> FindBinding(HWND hwnd) {
  std::lock_guard<std::mutex> hold(g_bindings_lock);
  auto found = g_bindings.find(hwnd);
  if (found == g_bindings.end()) return std::nullopt;
  return found->second;
}

// The object that the next window created on this thread is bound to; CbtProc clears it at the
// first HCBT_CREATEWND, so only that window is taken.
thread_local Window* t_creating = nullptr;

bool RegisterFrameworkClass() {
  // The function-local static runs the registration once per process; the result is cached, so a
  // failure is not retried, and a class already registered counts as success.
  static bool registered = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    // Bind replaces this procedure with SubclassProc during creation, and unhandled messages reach
    // DefWindowProcW through CallOriginal.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClassName;
    return ::RegisterClassExW(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// The WM_CTLCOLOR* messages are consecutive numbers, so one range test covers all of them.
bool IsCtlColor(UINT message) {
  return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

}  // namespace

// The message number must be equal; then the id and the code taken from the parameters must equal
// the key's, unless the key has kAny there. For example, WM_COMMAND with wparam 0x00010064 gives
// id 100 and code 1.
bool KeyMatches(const MessageKey& key, UINT message, WPARAM wparam, LPARAM lparam) {
  if (key.message != message) return false;
  UINT id = kAny;
  UINT code = kAny;
  switch (message) {
    case WM_COMMAND:
    case kReflectBase + WM_COMMAND:
      id = LOWORD(wparam);
      code = HIWORD(wparam);
      break;
    case WM_NOTIFY:
    case kReflectBase + WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      // A null header cannot be read, so the message matches no key at all.
      if (!header) return false;
      id = static_cast<UINT>(header->idFrom);
      code = header->code;
      break;
    }
    case WM_TIMER:
      // For WM_TIMER only the id is taken, and code stays kAny, so only a key whose code is kAny
      // matches.
      id = static_cast<UINT>(wparam);
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND value internally, so only the upper
      // bits name the command.
      id = static_cast<UINT>(wparam) & 0xFFF0u;
      break;
    default:
      // These messages carry no id or code, so an equal message number is enough.
      return true;
  }
  return (key.id == kAny || key.id == id) && (key.code == kAny || key.code == code);
}

// ---- creation hook ----

CreationHook::CreationHook(Window* window)
    : previous_window_(t_creating),
      hook_(::SetWindowsHookExW(WH_CBT, &CreationHook::CbtProc, nullptr, ::GetCurrentThreadId())) {
  // Set after the hook is installed; the hook is tied to this thread, so only creations on this
  // thread read the value.
  t_creating = window;
}

CreationHook::~CreationHook() {
  // Restores the object of an enclosing Create on this thread, then removes the hook.
  t_creating = previous_window_;
  if (hook_) ::UnhookWindowsHookEx(hook_);
}

LRESULT CALLBACK CreationHook::CbtProc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND && t_creating) {
    // Only the first window created belongs to the object; the controls a
    // dialog creates afterwards are attached separately, if at all.
    Window* window = t_creating;
    t_creating = nullptr;
    // created_here_ is set only when Bind succeeds, so the destructor destroys only windows this
    // object created.
    if (window->Bind(reinterpret_cast<HWND>(wparam))) {
      window->created_here_ = true;
      try {
        window->PreSubclassWindow();
      } catch (...) {
        // The hook is called by the system: nothing may leave it.
      }
    }
  }
  // The call is passed on in every case, so other CBT hooks on the thread still see the creation.
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// ---- Window ----

Window::~Window() {
  if (!hwnd_) return;
  HWND hwnd = hwnd_;
  // Read before Unbind clears hwnd_. The window is destroyed after unbinding, so the messages sent
  // while it is destroyed no longer reach this object as it is torn down.
  bool destroy = created_here_;
  Unbind();
  // IsWindow skips a handle that was already destroyed elsewhere.
  if (destroy && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);
}

// Returns null both for handles never bound and for entries kept only to pass messages on, whose
// window Unbind cleared.
Window* Window::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  const auto binding = FindBinding(hwnd);
  return binding ? binding->window : nullptr;
}

bool Window::Create(HWND parent, const RECT& rect, TextView title, DWORD style, DWORD ex_style,
                    UINT id, const wchar_t* class_name) {
  // One object binds to at most one window at a time.
  if (hwnd_) return false;
  if (!class_name) {
    if (!RegisterFrameworkClass()) return false;
    class_name = kWindowClassName;
  }
  std::wstring text(WinView(title));
  HWND hwnd;
  {
    // The hook lives only for the CreateWindowExW call, so windows created later on this thread
    // are not taken by this object.
    CreationHook hook(this);
    hwnd = ::CreateWindowExW(ex_style, class_name, text.c_str(), style, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
  }
  if (!hwnd) {
    // If creation fails after the hook already bound a handle, that binding is released so the
    // object can be used again.
    if (hwnd_) Unbind();
    return false;
  }
  // False when the window exists but the hook did not bind it to this object.
  return hwnd_ == hwnd;
}

bool Window::Subclass(HWND hwnd) {
  // Refuses a window already bound to any object, and an object that is already bound.
  if (hwnd_ || !hwnd || !::IsWindow(hwnd) || FromHandle(hwnd)) return false;
  hwnd_ = hwnd;  // PreSubclassWindow may use the handle already
  PreSubclassWindow();
  // Cleared again because Bind sets hwnd_ only on success, so a failed bind leaves the object
  // unbound.
  hwnd_ = nullptr;
  return Bind(hwnd);
}

bool Window::SubclassDlgItem(UINT id, HWND parent) {
  return Subclass(::GetDlgItem(parent, static_cast<int>(id)));
}

// Returns the handle that was bound; with created_here_ cleared, the window is left alive for the
// caller.
HWND Window::Unsubclass() {
  HWND hwnd = hwnd_;
  Unbind();
  created_here_ = false;
  return hwnd;
}

// The object stays bound until WM_NCDESTROY reaches HandleMessage, which unbinds it.
bool Window::DestroyWindow() { return hwnd_ && ::DestroyWindow(hwnd_); }

// Installs SubclassProc and records the procedure it replaces. An entry that survived an earlier
// unbinding (window null) is reused without touching the procedure chain, because SubclassProc is
// still in it.
bool Window::Bind(HWND hwnd) {
  {
    std::lock_guard<std::mutex> hold(g_bindings_lock);
    auto found = g_bindings.find(hwnd);
    if (found != g_bindings.end()) {
      // Still ours from an earlier binding (another procedure sits above it).
      if (found->second.window) return false;
      found->second.window = this;
      hwnd_ = hwnd;
      return true;
    }
    // Entered before the switch: the first message may come at once.
    g_bindings[hwnd] = Binding{this, nullptr};
  }
  ::SetLastError(0);
  const auto original = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Window::SubclassProc)));
  std::lock_guard<std::mutex> hold(g_bindings_lock);
  if (!original && ::GetLastError() != 0) {
    // On failure, the entry added above is removed and the object stays unbound.
    g_bindings.erase(hwnd);
    return false;
  }
  g_bindings[hwnd].original = original;
  hwnd_ = hwnd;
  return true;
}

void Window::Unbind() {
  if (hwnd_) {
    std::lock_guard<std::mutex> hold(g_bindings_lock);
    auto found = g_bindings.find(hwnd_);
    if (found != g_bindings.end()) {
      // The old procedure can be put back only while SubclassProc is on top of the chain;
      // restoring it under a procedure installed later would cut that procedure out.
      const bool ours_on_top = ::GetWindowLongPtrW(hwnd_, GWLP_WNDPROC) ==
                               reinterpret_cast<LONG_PTR>(&Window::SubclassProc);
      if (ours_on_top && found->second.original) {
        ::SetWindowLongPtrW(hwnd_, GWLP_WNDPROC,
                            reinterpret_cast<LONG_PTR>(found->second.original));
        g_bindings.erase(found);
      } else {
        // Another procedure was put above ours: ours stays in the chain and
        // passes every message on until the window is gone.
        found->second.window = nullptr;
      }
    }
  }
  // hwnd_ is cleared even when no entry was found, so the object can bind again.
  hwnd_ = nullptr;
}

LRESULT Window::CallOriginal(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto binding = FindBinding(hwnd);
  // With no entry or no recorded procedure, DefWindowProcW stands in.
  if (!binding || !binding->original) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  return ::CallWindowProcW(binding->original, hwnd, message, wparam, lparam);
}

void Window::AddMessageHook(MessageHook* hook) {
  // Null and duplicate hooks are ignored. Hooks are asked in the order they were added, and the
  // first to handle the message ends the walk. The window does not delete them.
  if (hook && std::find(hooks_.begin(), hooks_.end(), hook) == hooks_.end()) {
    hooks_.push_back(hook);
  }
}

void Window::RemoveMessageHook(MessageHook* hook) {
  hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), hook), hooks_.end());
}

LRESULT CALLBACK Window::SubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto binding = FindBinding(hwnd);
  // The handle was never bound, or its entry is already gone.
  if (!binding) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  Window* window = binding->window;
  // window->hwnd_ differs while Bind has entered the object but not yet set hwnd_; in that case,
  // as when the object let go, the message goes straight to the replaced procedure.
  if (!window || window->hwnd_ != hwnd) {
    const WNDPROC original = binding->original;
    // No message follows WM_NCDESTROY, so the kept entry is dropped, and a handle reused for a new
    // window starts without one.
    if (message == WM_NCDESTROY) {
      std::lock_guard<std::mutex> hold(g_bindings_lock);
      g_bindings.erase(hwnd);
    }
    return original ? ::CallWindowProcW(original, hwnd, message, wparam, lparam)
                    : ::DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return window->HandleMessage(hwnd, message, wparam, lparam);
}

LRESULT Window::HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // current_ is saved and restored, so Default() in a handler refers to this message even when the
  // handler sends other messages to the window re-entrantly.
  CurrentMessage current{message, wparam, lparam};
  const CurrentMessage* outer = current_;
  current_ = &current;
  LRESULT result = 0;
  try {
    bool handled = ReflectToChild(message, wparam, lparam, result);
    // A hook may remove itself while it runs: walk a copy.
    if (!handled && !hooks_.empty()) {
      std::vector<MessageHook*> hooks = hooks_;
      for (MessageHook* hook : hooks) {
        if (hook->HookMessage(*this, message, wparam, lparam, result)) {
          handled = true;
          break;
        }
      }
    }
    if (!handled) handled = ProcessMessage(message, wparam, lparam, result);
    if (!handled) result = CallOriginal(hwnd, message, wparam, lparam);
  } catch (...) {
    // A failing handler leaves the message unanswered rather than taking the
    // message loop (and the program) down with it.
    result = 0;
  }
  current_ = outer;
  // The hwnd_ test skips the cleanup when a handler already unbound or rebound the object.
  if (message == WM_NCDESTROY && hwnd_ == hwnd) {
    Unbind();
    // No message comes after this one: a binding kept for a procedure above
    // ours goes too, before the handle can be given to another window.
    {
      std::lock_guard<std::mutex> hold(g_bindings_lock);
      g_bindings.erase(hwnd);
    }
    created_here_ = false;
    OnFinalMessage();
  }
  return result;
}

bool Window::ProcessMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Window::HandleReflected(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  // Hooks and the table see the message as kReflectBase plus its number, so a control's handlers
  // for reflected notifications are kept apart from messages sent to the control itself. Nothing
  // runs by default: an unhandled reflection returns false, and the parent goes on.
  CurrentMessage current{kReflectBase + message, wparam, lparam};
  const CurrentMessage* outer = current_;
  current_ = &current;
  bool handled = false;
  for (MessageHook* hook : std::vector<MessageHook*>(hooks_)) {
    if (hook->HookMessage(*this, kReflectBase + message, wparam, lparam, result)) {
      handled = true;
      break;
    }
  }
  if (!handled) handled = ProcessMessage(kReflectBase + message, wparam, lparam, result);
  current_ = outer;
  return handled;
}

// Finds the control the message concerns and lets its bound object answer first. For example, a
// WM_COMMAND from a button carries the button's handle in lparam, so a Window bound to that button
// gets kReflectBase + WM_COMMAND.
bool Window::ReflectToChild(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  HWND child = nullptr;
  switch (message) {
    case WM_COMMAND:
      child = reinterpret_cast<HWND>(lparam);  // 0 for menus and accelerators
      break;
    case WM_NOTIFY:
      if (lparam) child = reinterpret_cast<const NMHDR*>(lparam)->hwndFrom;
      break;
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      if (!draw) return false;
      // Owner-drawn menu items have no child window: Menu routes them, and a routed item answers
      // TRUE.
      if (draw->CtlType == ODT_MENU) {
        if (!Menu::RouteDrawItem(*draw)) return false;
        result = TRUE;
        return true;
      }
      child = draw->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      if (!measure) return false;
      if (measure->CtlType == ODT_MENU) {
        if (!Menu::RouteMeasureItem(*measure)) return false;
        result = TRUE;
        return true;
      }
      // MEASUREITEMSTRUCT carries only the control id, no handle, so the child is looked up among
      // this window's children.
      child = ::GetDlgItem(hwnd_, static_cast<int>(measure->CtlID));
      break;
    }
    default:
      if (!IsCtlColor(message)) return false;
      child = reinterpret_cast<HWND>(lparam);
      break;
  }
  // A message naming this window itself, or an unbound child, is not reflected; the object == this
  // test also prevents a window reflecting to itself.
  if (!child || child == hwnd_) return false;
  Window* object = FromHandle(child);
  if (!object || object == this) return false;
  return object->HandleReflected(message, wparam, lparam, result);
}

LRESULT Window::Default() {
  // Returns zero when no message is being handled or the object is unbound.
  if (!current_ || !hwnd_) return 0;
  return DefaultWith(current_->message, current_->wparam, current_->lparam);
}

LRESULT Window::DefaultWith(UINT message, WPARAM wparam, LPARAM lparam) {
  if (!hwnd_) return 0;
  // A reflected message has no default processing of its own.
  if (message >= kReflectBase && message < kReflectBase + 0x400) return 0;
  return CallOriginal(hwnd_, message, wparam, lparam);
}

LRESULT Window::SendMessage(UINT message, WPARAM wparam, LPARAM lparam) const {
  return ::SendMessageW(hwnd_, message, wparam, lparam);
}

bool Window::PostMessage(UINT message, WPARAM wparam, LPARAM lparam) const {
  return ::PostMessageW(hwnd_, message, wparam, lparam) != FALSE;
}

void Window::Invalidate(bool erase) const { ::InvalidateRect(hwnd_, nullptr, erase); }

void Window::InvalidateRect(const RECT& rect, bool erase) const {
  ::InvalidateRect(hwnd_, &rect, erase);
}

void Window::Update() const { ::UpdateWindow(hwnd_); }

bool Window::Move(int x, int y, int width, int height, bool repaint) const {
  return ::MoveWindow(hwnd_, x, y, width, height, repaint) != FALSE;
}

bool Window::SetPosition(int x, int y) const {
  return ::SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Window::SetSize(int width, int height) const {
  return ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Window::Show(int command) const { return ::ShowWindow(hwnd_, command) != FALSE; }

bool Window::Enable(bool enable) const { return ::EnableWindow(hwnd_, enable) != FALSE; }

RECT Window::WindowRect() const {
  RECT rect{};
  ::GetWindowRect(hwnd_, &rect);
  return rect;
}

RECT Window::ClientRect() const {
  RECT rect{};
  ::GetClientRect(hwnd_, &rect);
  return rect;
}

POINT Window::ScreenToClient(POINT point) const {
  ::ScreenToClient(hwnd_, &point);
  return point;
}

POINT Window::ClientToScreen(POINT point) const {
  ::ClientToScreen(hwnd_, &point);
  return point;
}

Text Window::GetText() const {
  int length = ::GetWindowTextLengthW(hwnd_);
  // A length of 0, or an error, gives empty text. The buffer has one extra slot for the
  // terminator, and the result is cut to what GetWindowTextW copied, which can be less if the text
  // shrank between the two calls.
  if (length <= 0) return {};
  std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
  int copied = ::GetWindowTextW(hwnd_, buffer.data(), length + 1);
  buffer.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
  return Text(FromWin(buffer));
}

bool Window::SetText(TextView text) const {
  std::wstring value(WinView(text));
  return ::SetWindowTextW(hwnd_, value.c_str()) != FALSE;
}

DWORD Window::Style() const { return static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)); }

DWORD Window::ExStyle() const {
  return static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE));
}

void Window::ModifyStyle(DWORD remove, DWORD add) const {
  DWORD style = Style();
  DWORD changed = (style & ~remove) | add;
  // Writes only on a real change. For example, style 0x50010000 with remove WS_TABSTOP
  // (0x00010000) and add 0 becomes 0x50000000.
  if (changed != style) ::SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(changed));
}

void Window::ModifyExStyle(DWORD remove, DWORD add) const {
  DWORD style = ExStyle();
  DWORD changed = (style & ~remove) | add;
  if (changed != style) ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
}

UINT_PTR Window::SetTimer(UINT_PTR id, UINT period_ms) const {
  // No callback is given, so the timer arrives as WM_TIMER, which KeyMatches matches by its id.
  return ::SetTimer(hwnd_, id, period_ms, nullptr);
}

bool Window::KillTimer(UINT_PTR id) const { return ::KillTimer(hwnd_, id) != FALSE; }

HFONT Window::GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

void Window::SetFont(HFONT font, bool redraw) const {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

}  // namespace zeva
