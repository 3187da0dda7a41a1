// The transfer limits shortened for one test, so that a silent or trickling
// server fails in seconds; the shipped limits come back at the end.
#pragma once

#include "base/transfer_limits.h"

namespace zeva::testing {

// connect 2 s, send 2 s, receive 1.5 s, small requests 3 s, large ones at
// least 1 KB in every 3 s.
inline constexpr TransferLimits kShortTransferLimits{2000, 2000, 1500, 3000, 3000, 1024};

class ShortTransferLimits {
 public:
  ShortTransferLimits() { TransferLimitsInUse() = kShortTransferLimits; }
  ~ShortTransferLimits() { TransferLimitsInUse() = kShippedTransferLimits; }
};

}  // namespace zeva::testing
