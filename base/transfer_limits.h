// How long a request to the service or an update server may take. Every
// WinInet request of the client and the updater takes its timeouts from
// here, so a silent or trickling server costs a bounded time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace zeva {

struct TransferLimits {
  uint32_t connect_ms;
  uint32_t send_ms;
  // Longest wait for the next bytes of an answer (its head included).
  uint32_t receive_ms;
  // Whole exchange of a small request (a service answer, a server list, a
  // manifest), from opening to its last byte.
  uint32_t small_deadline_ms;
  // A large body (the catalogue, an update file) has no deadline while at
  // least `bulk_min_bytes` arrive within every `bulk_window_ms`.
  uint32_t bulk_window_ms;
  uint32_t bulk_min_bytes;
};

// 10 s to connect, 20 s between bytes, 30 s for a small request, and at
// least 1 KB/s over any 20 s for a large one.
inline constexpr TransferLimits kShippedTransferLimits{10000, 10000, 20000,
                                                       30000, 20000, 20 * 1024};

// The limits in use: the shipped ones. Only the tests change them, to fail
// a silent server in seconds instead of half a minute.
TransferLimits& TransferLimitsInUse();

enum class TransferKind { kSmall, kBulk };

// Watches one exchange against the limits. Times are milliseconds of any
// steady clock.
class TransferWatch {
 public:
  TransferWatch(const TransferLimits& limits, TransferKind kind, uint64_t start_ms);

  // How long the next wait for bytes may last; 0 when the exchange is over
  // its limits already.
  uint32_t NextWaitMs(uint64_t now_ms) const;
  // Records bytes that arrived (0 for a wait that brought none); false when
  // the exchange is now over its limits.
  bool Arrived(uint64_t now_ms, size_t bytes);

 private:
  bool WithinLimits(uint64_t now_ms) const;

  TransferLimits limits_;
  TransferKind kind_;
  uint64_t start_ms_;
  uint64_t total_ = 0;
  // (time, bytes so far) of the reads of the last window, oldest first; the
  // first one lies at or before the window's start once it is that old.
  std::deque<std::pair<uint64_t, uint64_t>> samples_;
};

}  // namespace zeva
