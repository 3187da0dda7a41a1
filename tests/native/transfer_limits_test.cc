// The limits of one exchange: a small request ends at its deadline however
// its bytes come; a large one runs as long as it keeps its minimum rate.
#include "base/transfer_limits.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeva {
namespace {

struct Arrival {
  uint64_t at_ms;
  size_t bytes;
};

struct Case {
  const char* name;
  TransferKind kind;
  std::vector<Arrival> arrivals;
  // Index of the first arrival after which the exchange is over its limits;
  // -1 when it never is.
  int fails_at;
};

TEST(TransferWatch, EndsAnExchangeWhenItBreaksItsLimits) {
  const Case cases[] = {
      {"small answer in time", TransferKind::kSmall, {{100, 500}, {200, 0}}, -1},
      {"small trickle of a byte every 15 s",
       TransferKind::kSmall,
       {{15000, 1}, {30000, 1}, {45000, 1}},
       1},
      {"small answer finishing just before 30 s", TransferKind::kSmall, {{29999, 1}}, -1},
      {"bulk at 1 MB/s for a minute",
       TransferKind::kBulk,
       {{10000, 10 << 20}, {20000, 10 << 20}, {40000, 20 << 20}, {60000, 20 << 20}},
       -1},
      {"bulk trickle of a byte every 15 s",
       TransferKind::kBulk,
       {{15000, 1}, {30000, 1}, {45000, 1}},
       1},
      {"bulk that stalls after a fast start",
       TransferKind::kBulk,
       {{1000, 1 << 20}, {15000, 0}, {20000, 100}, {25000, 100}},
       3},
      {"bulk at exactly 1 KB/s",
       TransferKind::kBulk,
       {{10000, 10240}, {20000, 10240}, {30000, 10240}, {40000, 10240}},
       -1},
      {"bulk just under 1 KB/s",
       TransferKind::kBulk,
       {{10000, 10000}, {20000, 10000}, {30000, 10000}},
       1},
  };
  for (const Case& c : cases) {
    TransferWatch watch(kShippedTransferLimits, c.kind, 0);
    int failed = -1;
    for (size_t i = 0; i < c.arrivals.size() && failed < 0; ++i) {
      if (!watch.Arrived(c.arrivals[i].at_ms, c.arrivals[i].bytes)) failed = int(i);
    }
    EXPECT_EQ(failed, c.fails_at) << c.name;
  }
}

TEST(TransferWatch, AWaitNeverOutlastsTheReceiveLimitOrTheDeadline) {
  TransferWatch small(kShippedTransferLimits, TransferKind::kSmall, 1000);
  EXPECT_EQ(small.NextWaitMs(1000), 20000u);
  EXPECT_EQ(small.NextWaitMs(21000), 10000u);  // 10 s left of 30
  EXPECT_EQ(small.NextWaitMs(31000), 0u);
  TransferWatch bulk(kShippedTransferLimits, TransferKind::kBulk, 1000);
  EXPECT_EQ(bulk.NextWaitMs(1000), 20000u);
  EXPECT_TRUE(bulk.Arrived(15000, 64 << 10));
  EXPECT_EQ(bulk.NextWaitMs(34000), 20000u);
  EXPECT_EQ(bulk.NextWaitMs(36000), 0u);  // nothing since 15 s: under the rate for 21 s
}

}  // namespace
}  // namespace zeva
