// Two threads for a download: the caller only reads from the network into
// blocks, a second thread takes each filled block in order (digest, write,
// progress) and gives it back. Under Wine a download is bound by the time
// between two reads, not by the processor; work between the reads adds to
// that time, work beside them does not.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zeva {

class BlockPipeline {
 public:
  // Called on the second thread with each block in the order pushed; false
  // stops the pipeline (a failed write), and no block is taken after it.
  using Consumer = std::function<bool(const char* data, size_t size)>;

  BlockPipeline(size_t block_size, size_t blocks, Consumer consume);
  // Stops at once: blocks not yet taken are dropped. Joins the thread.
  ~BlockPipeline();
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  size_t block_size() const { return block_size_; }
  // A block to fill, waiting while all are in use; nullptr once the
  // consumer has failed.
  char* Acquire();
  // Hands a block from Acquire, `size` bytes of it filled, to the consumer.
  void Push(char* block, size_t size);
  // Waits until every pushed block is taken; false when the consumer failed.
  bool Finish();

 private:
  struct Filled {
    char* block;
    size_t size;
  };
  void Run();

  const size_t block_size_;
  Consumer consume_;
  std::vector<std::vector<char>> storage_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<char*> free_;
  std::vector<Filled> filled_;  // a queue: taken from the front
  size_t taking_ = 0;           // filled blocks the consumer holds now
  bool failed_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace zeva
