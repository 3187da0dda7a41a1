// Helpers of the updater's Windows tests: a message-only window that collects
// what download jobs post, and bounded waits that keep the thread's messages
// flowing.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "framework/window.h"
#include "updater/inet_file.h"

namespace zeva::testing {

struct JobMessage {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

class JobListener : public Window {
 public:
  JobListener() { Create(HWND_MESSAGE, RECT{}, u"", 0); }
  std::vector<JobMessage> messages;

 protected:
  bool ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (message == WM_INETFILE_PROGRESS || message == WM_INETFILE_DONE) {
      messages.push_back({message, wparam, lparam});
      if (message == WM_INETFILE_PROGRESS) reinterpret_cast<CInetFile*>(lparam)->ProgressHandled();
      result = 0;
      return true;
    }
    return Window::ProcessMessage(message, wparam, lparam, result);
  }
};

// Pumps this thread's messages until `done` holds or `ms` have passed.
inline bool PumpUntil(const std::function<bool()>& done, DWORD ms = 15000) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

}  // namespace zeva::testing
