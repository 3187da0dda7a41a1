/*
 * Replaces the global operator new and delete so that every allocation passes through
 * HeapMeterMalloc and HeapMeterFree. Those functions add or subtract each block's usable size in
 * an atomic total and raise an atomic peak. ResetHeapPeak lowers the peak to the current total.
 */
#include "tests/bench/heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace zeva::bench {
namespace {

std::atomic<size_t> g_held{0};
std::atomic<size_t> g_peak{0};

void Count(void* block) {
  if (!block) return;
  // The usable size can exceed the request, but Uncount subtracts the same figure, so held returns
  // to its earlier value.
  const size_t size = malloc_usable_size(block);
  const size_t held = g_held.fetch_add(size, std::memory_order_relaxed) + size;
  size_t peak = g_peak.load(std::memory_order_relaxed);
  // On failure, compare_exchange_weak reloads peak; the loop stops as soon as another thread has
  // stored a peak at least this high.
  while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

void Uncount(void* block) {
  if (block) g_held.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

}  // namespace

void ResetHeapPeak() { g_peak.store(g_held.load()); }
size_t HeapBytes() { return g_held.load(); }
size_t HeapPeakBytes() { return g_peak.load(); }

void* HeapMeterMalloc(size_t size) {
  void* block = std::malloc(size);
  Count(block);
  return block;
}

void HeapMeterFree(void* block) {
  Uncount(block);
  std::free(block);
}

}  // namespace zeva::bench

void* operator new(size_t size) {
  // A zero-byte request still gets a distinct block of one byte.
  void* block = zeva::bench::HeapMeterMalloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  return block;
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return zeva::bench::HeapMeterMalloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return zeva::bench::HeapMeterMalloc(size ? size : 1);
}
void operator delete(void* block) noexcept { zeva::bench::HeapMeterFree(block); }
void operator delete[](void* block) noexcept { zeva::bench::HeapMeterFree(block); }
void operator delete(void* block, size_t) noexcept { zeva::bench::HeapMeterFree(block); }
void operator delete[](void* block, size_t) noexcept { zeva::bench::HeapMeterFree(block); }
