// Window: a C++ object bound to one HWND. The binding is a subclass
// (SetWindowSubclass) put in front of the window's own procedure, so the same
// class serves windows we create, dialogs and controls that come from a
// template. Every message goes, in this order, to
//   1. the child control it concerns (reflection, for WM_COMMAND notifications,
//      WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM and WM_CTLCOLOR*),
//   2. the message hooks added to the window (helpers like the skinned frame),
//   3. the class's message table and its base classes' tables,
//   4. the default processing: the procedure the subclass sits in front of.
// No C++ exception leaves the window procedure.
#pragma once

#include <windows.h>

#include <vector>

#include "base/text.h"
#include "framework/message_table.h"

namespace zeva {

class Window;

// Sees a window's messages before its message table does.
class MessageHook {
 public:
  virtual ~MessageHook() = default;
  // True when the hook has handled the message; `result` is then its result.
  virtual bool HookMessage(Window& window, UINT message, WPARAM wparam, LPARAM lparam,
                           LRESULT& result) = 0;
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // A window this object created is destroyed with it; a window it was only
  // attached to is handed back to its own procedure.
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }
  operator HWND() const { return hwnd_; }
  bool IsWindow() const { return hwnd_ && ::IsWindow(hwnd_); }

  // The object bound to `hwnd`, or nullptr.
  static Window* FromHandle(HWND hwnd);

  // Creates a window of the framework's own window class (or of `class_name`)
  // bound to this object from its first message on.
  bool Create(HWND parent, const RECT& rect, TextView title, DWORD style, DWORD ex_style = 0,
              UINT id = 0, const wchar_t* class_name = nullptr);
  // Attaches to an existing window (a control of a dialog, typically) by
  // subclassing it. PreSubclassWindow runs first. (Not "SubclassWindow":
  // <windowsx.h> has a macro of that name.)
  bool Subclass(HWND hwnd);
  // Attaches to the child `id` of `parent`.
  bool SubclassDlgItem(UINT id, HWND parent);
  HWND Unsubclass();
  bool DestroyWindow();

  void AddMessageHook(MessageHook* hook);
  void RemoveMessageHook(MessageHook* hook);
  // The default processing of a message (the procedure the subclass sits in
  // front of), for handlers and hooks that change its parameters first.
  LRESULT DefaultWith(UINT message, WPARAM wparam, LPARAM lparam);

  // Helpers around the HWND.
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
  bool PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const;
  void Invalidate(bool erase = true) const;
  void InvalidateRect(const RECT& rect, bool erase = true) const;
  void Update() const;
  bool Move(int x, int y, int width, int height, bool repaint = true) const;
  bool SetPosition(int x, int y) const;
  bool SetSize(int width, int height) const;
  bool Show(int command = SW_SHOW) const;
  bool Enable(bool enable = true) const;
  RECT WindowRect() const;  // screen coordinates
  RECT ClientRect() const;
  POINT ScreenToClient(POINT point) const;
  POINT ClientToScreen(POINT point) const;
  Text GetText() const;
  bool SetText(TextView text) const;
  DWORD Style() const;
  DWORD ExStyle() const;
  // Removes and adds style bits; the frame is not recomputed.
  void ModifyStyle(DWORD remove, DWORD add) const;
  void ModifyExStyle(DWORD remove, DWORD add) const;
  HWND Item(UINT id) const { return ::GetDlgItem(hwnd_, static_cast<int>(id)); }
  UINT_PTR SetTimer(UINT_PTR id, UINT period_ms) const;
  bool KillTimer(UINT_PTR id) const;
  HFONT GetFont() const;
  void SetFont(HFONT font, bool redraw = true) const;

 protected:
  // Called when the object is bound to its window: by Subclass before the
  // window's messages reach the object, and by Create as the window is being
  // created. Controls adjust their styles here.
  virtual void PreSubclassWindow() {}
  // The message table (see message_table.h); ZEVA_MESSAGE_TABLE overrides it.
  virtual bool ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // The last message the window gets (WM_NCDESTROY), after the object has let go.
  virtual void OnFinalMessage() {}

  // The message being handled, passed on to the default processing.
  LRESULT Default();

  // The message being handled, for handlers that need it.
  UINT current_message() const { return current_ ? current_->message : 0; }

 private:
  friend class CreationHook;
  struct CurrentMessage {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };

  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT CallOriginal(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  bool Bind(HWND hwnd);
  void Unbind();
  LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  bool ReflectToChild(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
  bool HandleReflected(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

  HWND hwnd_ = nullptr;
  bool created_here_ = false;
  const CurrentMessage* current_ = nullptr;
  std::vector<MessageHook*> hooks_;
};

}  // namespace zeva
