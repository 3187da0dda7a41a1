#include <windows.h>

#include "client/zeva_app.h"

#if defined(ZEVA_TEST_HOOKS)
#include <cstdio>
#include <cstdlib>

#include "base/transfer_limits.h"

namespace {

// ZEVA-testhooks only: ZEVA_TEST_TRANSFER_LIMITS_MS = connect, send, receive,
// small-request deadline, large-body window (milliseconds) and its minimum
// bytes, so that an end-to-end test meets a silent service in seconds.
void ApplyTestTransferLimits() {
  const char* value = std::getenv("ZEVA_TEST_TRANSFER_LIMITS_MS");
  zeva::TransferLimits l{};
  if (value && std::sscanf(value, "%u,%u,%u,%u,%u,%u", &l.connect_ms, &l.send_ms, &l.receive_ms,
                           &l.small_deadline_ms, &l.bulk_window_ms, &l.bulk_min_bytes) == 6) {
    zeva::TransferLimitsInUse() = l;
  }
}

}  // namespace
#endif

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
#if defined(ZEVA_TEST_HOOKS)
  ApplyTestTransferLimits();
#endif
  zeva::CZevaApp app;
  return app.Run();
}
