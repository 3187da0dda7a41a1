// The download's two threads: blocks come out in the order they went in,
// with their bytes; a failed write stops everything after it; an early end
// drops what is left and waits for the second thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "updater/block_pipeline.h"

namespace zeva {
namespace {

// A block's bytes: its number, repeated to a size that varies.
std::string BlockBytes(int number) {
  return std::string(size_t(1 + number % 7 * 100), char('a' + number % 26));
}

void PushBlock(BlockPipeline& pipe, int number) {
  char* block = pipe.Acquire();
  ASSERT_NE(block, nullptr);
  const std::string bytes = BlockBytes(number);
  std::copy(bytes.begin(), bytes.end(), block);
  pipe.Push(block, bytes.size());
}

TEST(BlockPipeline, TakesEveryBlockInOrderWithItsBytes) {
  // A consumer slower than the reader, then faster: the three blocks are
  // used over and over, and nothing is overwritten before it is taken.
  for (int slow : {1, 0}) {
    std::string taken, expected;
    {
      BlockPipeline pipe(1024, 3, [&](const char* data, size_t size) {
        if (slow) std::this_thread::sleep_for(std::chrono::microseconds(200));
        taken.append(data, size);
        return true;
      });
      for (int i = 0; i < 200; ++i) {
        PushBlock(pipe, i);
        expected += BlockBytes(i);
      }
      ASSERT_TRUE(pipe.Finish());
      // Every block taken by then, not merely pushed.
      EXPECT_EQ(taken, expected) << "slow " << slow;
    }
  }
}

TEST(BlockPipeline, AFailedBlockStopsTheRest) {
  std::atomic<int> calls{0};
  BlockPipeline pipe(64, 2, [&](const char*, size_t) { return ++calls != 5; });
  int pushed = 0;
  while (char* block = pipe.Acquire()) {
    pipe.Push(block, 1);
    if (++pushed > 1000) break;
  }
  EXPECT_LE(pushed, 7) << "the reader learns of the failure within the blocks in use";
  EXPECT_FALSE(pipe.Finish());
  EXPECT_EQ(calls.load(), 5);
}

TEST(BlockPipeline, EndingEarlyDropsWhatIsLeftAndWaitsForTheThread) {
  std::atomic<int> calls{0};
  std::atomic<bool> gone{false};
  {
    BlockPipeline pipe(64, 4, [&](const char*, size_t) {
      EXPECT_FALSE(gone.load());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++calls;
      return true;
    });
    for (int i = 0; i < 4; ++i) pipe.Push(pipe.Acquire(), 1);
  }
  gone = true;
  EXPECT_LT(calls.load(), 4) << "blocks not yet taken are dropped";
}

}  // namespace
}  // namespace zeva
