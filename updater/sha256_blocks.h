// The compression of whole 64-byte blocks behind Sha256: portable C++, and
// the x86-64 SHA extensions where the processor has them (about six times
// as fast; a digest of a large download would otherwise cost more time
// than loopback takes to bring it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeva {

// The round constants, aligned for 16-byte loads.
alignas(16) extern const uint32_t kSha256Round[64];

using Sha256BlockFunction = void (*)(uint32_t state[8], const uint8_t* data, size_t blocks);

void Sha256BlocksPortable(uint32_t state[8], const uint8_t* data, size_t blocks);

// True when this build has the SHA-extension path and the processor runs it.
bool Sha256ExtensionsAvailable();
// Only where Sha256ExtensionsAvailable().
void Sha256BlocksExtensions(uint32_t state[8], const uint8_t* data, size_t blocks);

// The fastest of the two this processor runs.
Sha256BlockFunction Sha256Blocks();

}  // namespace zeva
