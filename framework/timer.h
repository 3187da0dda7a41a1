// A window timer that is killed when its owner object goes.
#pragma once

#include <windows.h>

namespace zeva {

class ScopedTimer {
 public:
  ScopedTimer() = default;
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;
  ~ScopedTimer() { Stop(); }

  // (Re)starts timer `id` of `hwnd`: WM_TIMER every `period_ms`.
  bool Start(HWND hwnd, UINT_PTR id, UINT period_ms) {
    Stop();
    if (!::SetTimer(hwnd, id, period_ms, nullptr)) return false;
    hwnd_ = hwnd;
    id_ = id;
    return true;
  }
  void Stop() {
    if (hwnd_) ::KillTimer(hwnd_, id_);
    hwnd_ = nullptr;
  }
  bool running() const { return hwnd_ != nullptr; }
  UINT_PTR id() const { return id_; }

 private:
  HWND hwnd_ = nullptr;
  UINT_PTR id_ = 0;
};

}  // namespace zeva
