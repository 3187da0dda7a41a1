/*
 * Takes a named semaphore to tell the first copy from later ones; a later copy closes its handle
 * and raises the first copy's marked window.
 */
#include "client/single_instance.h"

namespace zeva {

HWND FindRunningMainWindow() {
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); IsWindow(w);
       w = GetWindow(w, GW_HWNDNEXT)) {
    if (GetPropW(w, kInstanceName) != nullptr) return w;
  }
  return nullptr;
}

GuardResult TakeInstanceGuard(HANDLE* handle) {
  *handle = nullptr;
  HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 1, kInstanceName);
  if (!semaphore) return GuardResult::kCannotCreate;
  // The call succeeds for an existing semaphore too; only the last error tells the two apart.
  if (GetLastError() != ERROR_ALREADY_EXISTS) {
    *handle = semaphore;
    return GuardResult::kFirstCopy;
  }
  CloseHandle(semaphore);
  HWND other = FindRunningMainWindow();
  if (!other) return GuardResult::kOtherNotFound;
  if (IsIconic(other)) ShowWindow(other, SW_RESTORE);
  SetForegroundWindow(other);
  return GuardResult::kRaisedOther;
}

}  // namespace zeva
