// The period of the player window's heartbeat timer.
#pragma once

#include <windows.h>

namespace zeva {

inline constexpr UINT kHeartbeatPeriodMs = 600000;  // ten minutes

// kHeartbeatPeriodMs in the program. The end-to-end tests build a copy of the
// client (ZEVA-testhooks) in which ZEVA_TEST_HEARTBEAT_MS may shorten it; the
// shipped program has no such setting.
UINT HeartbeatPeriodMs();

}  // namespace zeva
