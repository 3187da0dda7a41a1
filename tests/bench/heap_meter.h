// Counts the bytes the program holds on the heap (operator new and, through
// HeapMeterMalloc/HeapMeterFree, libraries that take an allocator) and the
// peak since the last reset.
#pragma once

#include <cstddef>

namespace zeva::bench {

void ResetHeapPeak();    // the peak becomes the bytes held now
size_t HeapBytes();      // held now
size_t HeapPeakBytes();  // the most held since ResetHeapPeak

void* HeapMeterMalloc(size_t size);
void HeapMeterFree(void* block);

}  // namespace zeva::bench
