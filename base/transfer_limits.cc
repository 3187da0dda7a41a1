/*
 * Watches one exchange against TransferLimits. A small exchange must end before its deadline; a
 * bulk one must receive at least bulk_min_bytes in every bulk_window_ms. Callers alternate
 * NextWaitMs, which sizes the next receive wait, with Arrived, which adds a time-stamped running
 * total to the sample deque. WithinLimits reads that deque to find the baseline of the current
 * window.
 */
#include "base/transfer_limits.h"

#include <algorithm>

namespace zeva {

TransferLimits& TransferLimitsInUse() {
  // One process-wide instance, initialized from the shipped values on the first call; callers get
  // a mutable reference to it.
  static TransferLimits limits = kShippedTransferLimits;
  return limits;
}

TransferWatch::TransferWatch(const TransferLimits& limits, TransferKind kind, uint64_t start_ms)
    : limits_(limits), kind_(kind), start_ms_(start_ms) {
  // The start sample with total 0 is the baseline for the first window.
  samples_.emplace_back(start_ms, 0);
}

uint32_t TransferWatch::NextWaitMs(uint64_t now_ms) const {
  if (!WithinLimits(now_ms)) return 0;
  if (kind_ == TransferKind::kBulk) return limits_.receive_ms;
  const uint64_t end = start_ms_ + limits_.small_deadline_ms;
  // WithinLimits held, so now_ms lies before end and the subtraction cannot wrap. At 12000 ms into
  // a 30000 ms deadline with receive_ms 20000, the wait is 18000.
  return uint32_t(std::min<uint64_t>(limits_.receive_ms, end - now_ms));
}

bool TransferWatch::Arrived(uint64_t now_ms, size_t bytes) {
  total_ += bytes;
  samples_.emplace_back(now_ms, total_);
  // Keep one sample at or before the window's start as its baseline.
  const uint64_t window_start =
      now_ms > limits_.bulk_window_ms ? now_ms - limits_.bulk_window_ms : 0;
  while (samples_.size() > 1 && samples_[1].first <= window_start) samples_.pop_front();
  return WithinLimits(now_ms);
}

bool TransferWatch::WithinLimits(uint64_t now_ms) const {
  if (kind_ == TransferKind::kSmall) return now_ms < start_ms_ + limits_.small_deadline_ms;
  // During the first window after the start the rate is not judged yet.
  if (now_ms < start_ms_ + limits_.bulk_window_ms) return true;
  // The baseline is the newest sample at or before the window's start.
  const uint64_t window_start = now_ms - limits_.bulk_window_ms;
  uint64_t base = 0;
  for (const auto& [time, total] : samples_) {
    if (time > window_start) break;
    base = total;
  }
  // With a 20000 ms window and a minimum of 20480 bytes, at 45000 the baseline is the total at or
  // before 25000. If that was 30000 and total_ is 45000, then 15000 < 20480 fails.
  return total_ - base >= limits_.bulk_min_bytes;
}

}  // namespace zeva
