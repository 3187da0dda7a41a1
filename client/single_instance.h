// The guard that keeps a second copy of the client from running beside the
// first: a named semaphore, and a window property on the main window by
// which a second start finds the first copy and brings it forward.
#pragma once

#include <windows.h>

namespace zeva {

// Name of both the semaphore and the window property (the blank belongs to it).
inline constexpr wchar_t kInstanceName[] = L"ZEVA ";

enum class GuardResult {
  kFirstCopy,      // the guard is ours; keep the handle open
  kCannotCreate,   // the semaphore could not be created
  kRaisedOther,    // another copy runs and its main window was brought forward
  kOtherNotFound,  // another copy runs but shows no main window yet
};

// Takes the guard; `handle` receives the semaphore when this is the first copy.
GuardResult TakeInstanceGuard(HANDLE* handle);

// The first top-level window, in Z order, that carries the property.
HWND FindRunningMainWindow();

}  // namespace zeva
