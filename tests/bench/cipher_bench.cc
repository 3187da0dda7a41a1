// The text cipher and its DES underneath: one block of each kind, and the
// texts the client deciphers most, stream addresses of about 40 bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "client/des.h"
#include "client/text_cipher.h"

namespace zeva {
namespace {

// 38 bytes: five blocks, as in the catalogue.
const Text kAddress = u"sop://broker3.zeva.example:3908/123045";

const CipherKey kKey = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                        0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};

constexpr DesBlock kDesKey = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};

TripleDesKey ExtendedKey() {
  TripleDesKey key{};
  for (size_t i = 0; i < kKey.size(); ++i) key[i] = kKey[i];
  return key;
}

// Each block depends on the one before, so that the loop measures latency.
void BM_DesEncipherBlock(benchmark::State& state) {
  DesBlock block = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  for (auto _ : state) {
    block = DesEncipher(kDesKey, block);
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_DesEncipherBlock);

void BM_TripleDesDecipherBlock(benchmark::State& state) {
  const TripleDesKey key = ExtendedKey();
  DesBlock block = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  for (auto _ : state) {
    block = TripleDesDecipher(key, block);
    benchmark::DoNotOptimize(block);
  }
}
BENCHMARK(BM_TripleDesDecipherBlock);

void BM_EncipherAddress(benchmark::State& state) {
  SetAnsiCodePage("CP949");
  for (auto _ : state) benchmark::DoNotOptimize(EncipherText(kAddress, kKey));
}
BENCHMARK(BM_EncipherAddress)->Unit(benchmark::kMicrosecond);

void BM_DecipherAddress(benchmark::State& state) {
  SetAnsiCodePage("CP949");
  const Text digits = EncipherText(kAddress, kKey);
  for (auto _ : state) benchmark::DoNotOptimize(DecipherText(digits, kKey));
}
BENCHMARK(BM_DecipherAddress)->Unit(benchmark::kMicrosecond);

// The same with the built-in key, as the catalogue reader calls it.
void BM_DecipherAddressBuiltInKey(benchmark::State& state) {
  SetAnsiCodePage("CP949");
  const Text digits = EncipherText(kAddress);
  for (auto _ : state) benchmark::DoNotOptimize(DecipherText(digits));
}
BENCHMARK(BM_DecipherAddressBuiltInKey)->Unit(benchmark::kMicrosecond);

// Runs of blocks: up to a few dozen the table rounds, from then on the
// bitsliced ones, 128 blocks a pass.
void BM_TripleDesDecipherBlocks(benchmark::State& state) {
  const TripleDes cipher(ExtendedKey());
  std::vector<uint8_t> bytes(8 * size_t(state.range(0)), 0x5A);
  for (auto _ : state) {
    cipher.DecipherBlocks(bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_TripleDesDecipherBlocks)->Arg(5)->Arg(39)->Arg(40)->Arg(128)->Arg(100000);

// The 20 000 addresses of a large catalogue together, as the catalogue
// reader deciphers them.
void BM_DecipherAddressBatch(benchmark::State& state) {
  SetAnsiCodePage("CP949");
  const PreparedCipherKey key(kKey);
  const std::string digits = TextToAnsi(EncipherText(kAddress, kKey));
  std::vector<Text> addresses(20000);
  for (auto _ : state) {
    DecipherBatch batch(key);
    for (Text& address : addresses) batch.AddAnsi(digits, &address);
    batch.Run();
    benchmark::DoNotOptimize(addresses.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(addresses.size()));
}
BENCHMARK(BM_DecipherAddressBatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zeva

BENCHMARK_MAIN();
