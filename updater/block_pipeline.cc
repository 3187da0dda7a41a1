/*
 * Moves a fixed pool of equal blocks between a free list and a queue of filled ones. The caller
 * takes blocks with Acquire and hands them over with Push. The worker started in the constructor
 * consumes them in order and returns them to the free list. One mutex and one condition variable
 * guard all of this shared state.
 */
#include "updater/block_pipeline.h"

namespace zeva {

BlockPipeline::BlockPipeline(size_t block_size, size_t blocks, Consumer consume)
    : block_size_(block_size), consume_(std::move(consume)), storage_(blocks) {
  for (std::vector<char>& block : storage_) {
    block.resize(block_size);
    free_.push_back(block.data());
  }
  // The thread starts last, once storage and the free list are ready, since Run works on the
  // shared state at once.
  thread_ = std::thread(&BlockPipeline::Run, this);
}

BlockPipeline::~BlockPipeline() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

char* BlockPipeline::Acquire() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return failed_ || !free_.empty(); });
  if (failed_) return nullptr;
  char* block = free_.back();
  free_.pop_back();
  return block;
}

void BlockPipeline::Push(char* block, size_t size) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    filled_.push_back({block, size});
  }
  changed_.notify_all();
}

bool BlockPipeline::Finish() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return failed_ || (filled_.empty() && taking_ == 0); });
  return !failed_;
}

void BlockPipeline::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [&] { return stop_ || !filled_.empty(); });
    if (stop_ || failed_) return;
    const Filled next = filled_.front();
    filled_.erase(filled_.begin());
    // taking_ counts a block that has left the queue but is not yet returned, so Finish does not
    // report completion while the consumer is still working on it.
    ++taking_;
    hold.unlock();
    const bool ok = consume_(next.block, next.size);
    hold.lock();
    --taking_;
    free_.push_back(next.block);
    if (!ok) failed_ = true;
    changed_.notify_all();
    if (failed_) return;
  }
}

}  // namespace zeva
