// The catalogue reader on a large catalogue: 200 groups of 100 channels with
// Korean names and enciphered addresses, written by WriteChannelCatalogue.
// pugixml parses the same bytes in the same run as a yardstick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/text.h"
#include "client/channel_catalogue.h"
#include "client/channel_catalogue_writer.h"
#include "client/text_cipher.h"
#include "client/xml_document.h"
#include "tests/bench/heap_meter.h"

namespace zeva {
namespace {

// 200 groups of 100 give 20 000 channels, the size the comments of this file call a large
// catalogue.
constexpr int kGroups = 200;
constexpr int kChannelsPerGroup = 100;

// MakeGroups picks from each of these three arrays modulo 10, so each must keep at least ten
// entries.
const char16_t* const kGenres[] = {u"뉴스",   u"드라마",     u"예능", u"스포츠", u"영화",
                                   u"어린이", u"다큐멘터리", u"음악", u"교육",   u"지역방송"};
const char16_t* const kStations[] = {u"KBS", u"MBC", u"SBS", u"JTBC",  u"tvN",
                                     u"YTN", u"EBS", u"MBN", u"채널A", u"TV조선"};
// Several show names hold &, <, > and double quotes, so the generated file contains characters
// that XML has to escape.
const char16_t* const kShows[] = {
    u"9시 뉴스", u"주말 드라마",       u"런닝맨 & 친구들", u"<특집> 다큐",  u"\"명작\" 영화관",
    u"아침마당", u"스포츠 하이라이트", u"음악중심",        u"세계테마기행", u"1박 2일 시즌4"};

Text Number(int n) { return AsciiToText(std::to_string(n)); }

// Group g takes genre g % 10 and the number g / 10 + 1; for example, group 37 is the eighth genre
// numbered 4. With addresses, the channels of a group share broker g % 8.
std::vector<CatalogueGroup> MakeGroups(bool with_addresses) {
  std::vector<CatalogueGroup> groups;
  for (int g = 0; g < kGroups; ++g) {
    CatalogueGroup group{Text(kGenres[g % 10]) + u" " + Number(g / 10 + 1), {}};
    for (int c = 0; c < kChannelsPerGroup; ++c) {
      // Because c stays below 100, g * 1000 + c never reaches the next group's ids; group 37,
      // channel 5 gives 37005.
      const int id = g * 1000 + c;
      // The name combines station c % 10, show (c / 10 + g) % 10 and c + 1. The third field is "0"
      // for every c divisible by 3 (34 of each 100) and "1" otherwise, and the address is empty
      // when with_addresses is false.
      group.channels.push_back(
          {Number(id),
           Text(kStations[c % 10]) + u" " + kShows[(c / 10 + g) % 10] + u" " + Number(c + 1),
           c % 3 == 0 ? u"0" : u"1",
           with_addresses ? u"sop://broker" + Number(g % 8) + u".zeva.example:3908/" + Number(id)
                          : Text()});
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

// A generated catalogue file, removed when the program ends.
struct Catalogue {
  // Members are initialised in declaration order, so file and bytes are both ready before the body
  // writes bytes to the temporary directory.
  Catalogue(const char* name, bool with_addresses)
      : file(std::filesystem::temp_directory_path() / name),
        bytes(WriteChannelCatalogue(MakeGroups(with_addresses))) {
    WriteFileAtomic(Utf8ToUtf16(file.string()), bytes);
  }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;
  // The error_code overload keeps a failed removal from throwing while statics are destroyed at
  // program end.
  ~Catalogue() {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
  const std::filesystem::path file;
  const std::string bytes;
};

// As a function-local static, the catalogue is generated and written once, on the first call from
// any benchmark, and removed at program end.
const Catalogue& TheCatalogue() {
  static const Catalogue catalogue("zeva-bench-tvchannel.xml", true);
  return catalogue;
}

// The same channels without stream addresses: the load without the decipher.
const Catalogue& CatalogueWithoutAddresses() {
  static const Catalogue catalogue("zeva-bench-tvchannel-plain.xml", false);
  return catalogue;
}

// The UTF-16 form of the path that LoadChannelCatalogue and ReadFileBytes take.
Text CataloguePath() { return Utf8ToUtf16(TheCatalogue().file.string()); }

// Heap bytes that `work` holds at its peak, above what was held before it.
template <typename Work>
void ReportPeak(benchmark::State& state, Work work) {
  // Lowering the peak to the bytes held now makes HeapPeakBytes minus before the most that `work`
  // added at any moment. For example, a 30 MiB peak on a 10 MiB file reports peak_per_file_byte 3.
  bench::ResetHeapPeak();
  const size_t before = bench::HeapBytes();
  // `work` runs once, after the timed loop, so the peak comes from a single parse or load.
  work();
  const double peak = double(bench::HeapPeakBytes() - before);
  state.counters["file_MiB"] = double(TheCatalogue().bytes.size()) / (1 << 20);
  state.counters["peak_MiB"] = peak / (1 << 20);
  state.counters["peak_per_file_byte"] = peak / double(TheCatalogue().bytes.size());
}

void BM_ParseText(benchmark::State& state) {
  const std::string& text = TheCatalogue().bytes;
  for (auto _ : state) {
    // The document is built and destroyed inside the loop, so each iteration times construction,
    // parse and teardown.
    CXmlDocument document;
    benchmark::DoNotOptimize(document.ParseText(text));
  }
  // Throughput is iterations times the file size, so the rate can be compared directly with the
  // pugixml runs.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  ReportPeak(state, [&] {
    CXmlDocument document;
    document.ParseText(text);
  });
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
  const std::string& text = TheCatalogue().bytes;
  for (auto _ : state) {
    pugi::xml_document document;
    // The parse status is passed to DoNotOptimize so that the compiler cannot drop the load.
    benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()).status);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  ReportPeak(state, [&] {
    pugi::xml_document document;
    document.load_buffer(text.data(), text.size());
  });
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

// pugixml at its fastest: no entity decoding, no line-end or attribute
// normalisation. ParseText decodes nothing either until a value is asked for.
void BM_PugixmlParseMinimal(benchmark::State& state) {
  const std::string& text = TheCatalogue().bytes;
  for (auto _ : state) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(
        document.load_buffer(text.data(), text.size(), pugi::parse_minimal).status);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PugixmlParseMinimal)->Unit(benchmark::kMillisecond);

void BM_LoadChannelCatalogue(benchmark::State& state) {
  const Text path = CataloguePath();
  size_t channel_count = 0;
  for (auto _ : state) {
    ChannelGroupList groups;
    ChannelEntryList channels;
    LoadChannelCatalogue(path, groups, channels);
    // The count from the last iteration is reported, so each run shows how many channels the load
    // produced.
    channel_count = channels.size();
  }
  state.counters["channels"] = double(channel_count);
  ReportPeak(state, [&] {
    ChannelGroupList groups;
    ChannelEntryList channels;
    LoadChannelCatalogue(path, groups, channels);
  });
}
BENCHMARK(BM_LoadChannelCatalogue)->Unit(benchmark::kMillisecond);

// The parts of a load, to see where its time goes.
void BM_LoadChannelCatalogueWithoutAddresses(benchmark::State& state) {
  const Text path = Utf8ToUtf16(CatalogueWithoutAddresses().file.string());
  for (auto _ : state) {
    ChannelGroupList groups;
    ChannelEntryList channels;
    LoadChannelCatalogue(path, groups, channels);
  }
}
BENCHMARK(BM_LoadChannelCatalogueWithoutAddresses)->Unit(benchmark::kMillisecond);

void BM_ReadCatalogueFile(benchmark::State& state) {
  const Text path = CataloguePath();
  // Only the file read, the share of a load that is spent on disk input.
  for (auto _ : state) benchmark::DoNotOptimize(ReadFileBytes(path));
}
BENCHMARK(BM_ReadCatalogueFile)->Unit(benchmark::kMillisecond);

void BM_DecipherOneAddress(benchmark::State& state) {
  // With no key argument the built-in key is used, as the catalogue reader calls DecipherText.
  const Text digits = EncipherText(u"sop://broker3.zeva.example:3908/123045");
  for (auto _ : state) benchmark::DoNotOptimize(DecipherText(digits));
}
BENCHMARK(BM_DecipherOneAddress)->Unit(benchmark::kMicrosecond);

// The constructor of this global runs during static initialisation, before any benchmark. It
// routes pugixml's allocations through the heap meter, so pugixml peaks are counted like the
// client's operator new.
struct PugixmlOnTheMeter {
  PugixmlOnTheMeter() {
    pugi::set_memory_management_functions(bench::HeapMeterMalloc, bench::HeapMeterFree);
  }
} pugixml_on_the_meter;

}  // namespace
}  // namespace zeva

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
