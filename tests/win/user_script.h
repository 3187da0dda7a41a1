// A user working a modal window: steps run one at a time from a thread timer,
// so they run inside whatever modal loop is active (a dialog's, a message
// box's nested in it). A step that starts a nested loop (a click that opens a
// message box) lets the next steps run inside it. The script gives up after a
// bounded time and closes every dialog of the thread, so a test never hangs.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"

namespace zeva::testing {

class UserScript {
 public:
  using Step = std::function<void()>;

  explicit UserScript(std::vector<Step> steps, UINT period_ms = 40, int max_ticks = 400)
      : steps_(std::move(steps)), max_ticks_(max_ticks) {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, period_ms, &UserScript::Tick);
  }
  ~UserScript() {
    ::KillTimer(nullptr, timer_);
    if (current_ == this) current_ = nullptr;
  }
  UserScript(const UserScript&) = delete;
  UserScript& operator=(const UserScript&) = delete;

  bool finished() const { return next_ >= steps_.size(); }

  // A step that waits: it runs again at every tick until `done` holds (or
  // the script gives up), so a window that takes its time to appear is not
  // missed.
  static Step Until(std::function<bool()> done) {
    return [done = std::move(done)] {
      if (!done() && current_) --current_->next_;
    };
  }
  bool timed_out() const { return timed_out_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    UserScript* self = current_;
    if (!self) return;
    if (++self->ticks_ > self->max_ticks_) {
      self->timed_out_ = true;
      CloseThreadDialogs();
      return;
    }
    if (self->next_ >= self->steps_.size()) return;
    // Counted first: the step may start a loop in which the next ones run.
    Step step = self->steps_[self->next_++];
    step();
  }

  static void CloseThreadDialogs() {
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM) -> BOOL {
          ::PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
          return TRUE;
        },
        0);
  }

  static inline UserScript* current_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
  int ticks_ = 0;
  int max_ticks_;
  bool timed_out_ = false;
  UINT_PTR timer_ = 0;
};

// A key press as the keyboard delivers it to `hwnd`.
inline void PostKey(HWND hwnd, WPARAM key) {
  ::PostMessageW(hwnd, WM_KEYDOWN, key, 1);
  ::PostMessageW(hwnd, WM_KEYUP, key, 0xC0000001);
}

// A click on a button child as the button reports it.
inline void Click(HWND dialog, int id) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

inline void Type(HWND dialog, int id, const wchar_t* text) { ::SetDlgItemTextW(dialog, id, text); }

inline std::wstring WindowText(HWND hwnd) {
  wchar_t buffer[512] = {};
  ::GetWindowTextW(hwnd, buffer, 512);
  return buffer;
}

// A visible message box (or other dialog) of this thread with that caption.
struct FoundBox {
  HWND hwnd = nullptr;
  std::wstring text;  // the texts of its static controls, joined
};
inline FoundBox FindMessageBox(const std::wstring& caption) {
  struct Search {
    std::wstring caption;
    FoundBox found;
  } search{caption, {}};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t cls[64] = {};
        ::GetClassNameW(hwnd, cls, 64);
        if (std::wstring(cls) != L"#32770" || !::IsWindowVisible(hwnd) ||
            WindowText(hwnd) != s->caption) {
          return TRUE;
        }
        s->found.hwnd = hwnd;
        ::EnumChildWindows(
            hwnd,
            [](HWND child, LPARAM data) -> BOOL {
              wchar_t cls[64] = {};
              ::GetClassNameW(child, cls, 64);
              if (_wcsicmp(cls, L"Static") == 0)
                reinterpret_cast<FoundBox*>(data)->text += WindowText(child);
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&s->found));
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The visible dialog of this thread that has a child with `id`, or nullptr.
inline HWND FindDialogWithItem(int id) {
  struct Search {
    int id;
    HWND found;
  } search{id, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!::IsWindowVisible(hwnd) || !::GetDlgItem(hwnd, s->id)) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// With ZEVA_SHOTS_DIR set (a Unix folder), a picture of the whole screen
// under that name; nothing otherwise. Waits until the picture is written.
inline void Screenshot(const std::string& name) {
  const char* dir = std::getenv("ZEVA_SHOTS_DIR");
  const char* display = std::getenv("DISPLAY");
  if (!dir || !display) return;
  const std::string path = std::string(dir) + "/" + name + ".png";
  std::wstring wine_path = L"Z:";
  for (char c : path) wine_path.push_back(c == '/' ? L'\\' : wchar_t(c));
  ::DeleteFileW(wine_path.c_str());
  std::wstring command = L"Z:\\usr\\bin\\import -display " +
                         std::wstring(display, display + strlen(display)) + L" -window root " +
                         std::wstring(path.begin(), path.end());
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return;
  }
  if (process.hThread) ::CloseHandle(process.hThread);
  if (process.hProcess) ::CloseHandle(process.hProcess);
  // Wine hands back no process of a Unix program to wait for: wait for the file
  // to stop growing, with the window still answering meanwhile.
  LARGE_INTEGER last = {};
  int stable = 0;
  for (int i = 0; i < 200 && stable < 3; ++i) {
    ::Sleep(50);
    WIN32_FILE_ATTRIBUTE_DATA info = {};
    if (!::GetFileAttributesExW(wine_path.c_str(), GetFileExInfoStandard, &info)) continue;
    LARGE_INTEGER size;
    size.LowPart = info.nFileSizeLow;
    size.HighPart = LONG(info.nFileSizeHigh);
    stable = (size.QuadPart > 0 && size.QuadPart == last.QuadPart) ? stable + 1 : 0;
    last = size;
  }
}

}  // namespace zeva::testing
