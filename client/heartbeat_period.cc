/*
 * Gives the heartbeat period. Test-hook builds may override it through an environment variable,
 * but a value that is not positive or cannot be parsed keeps the default.
 */
#include "client/heartbeat_period.h"

#include <cstdlib>

namespace zeva {

UINT HeartbeatPeriodMs() {
#if defined(ZEVA_TEST_HOOKS)
  if (const char* value = std::getenv("ZEVA_TEST_HEARTBEAT_MS")) {
    const long period = std::strtol(value, nullptr, 10);
    if (period > 0) return static_cast<UINT>(period);
  }
#endif
  return kHeartbeatPeriodMs;
}

}  // namespace zeva
