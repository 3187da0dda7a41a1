// Binds a Window to the window that the next CreateWindowEx/CreateDialog call
// of this thread creates, before that window's first message (WM_NCCREATE,
// WM_NCCALCSIZE ...). A dialog procedure only sees messages from WM_SETFONT
// on; a frame that computes its own non-client area needs the earlier ones.
#pragma once

#include <windows.h>

namespace zeva {

class Window;

class CreationHook {
 public:
  explicit CreationHook(Window* window);
  CreationHook(const CreationHook&) = delete;
  CreationHook& operator=(const CreationHook&) = delete;
  ~CreationHook();

 private:
  static LRESULT CALLBACK CbtProc(int code, WPARAM wparam, LPARAM lparam);

  Window* previous_window_;
  HHOOK hook_;
};

}  // namespace zeva
