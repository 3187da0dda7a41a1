// The PE version reader on images built here byte by byte: a PE32+ image with
// one version resource, and every way of cutting or bending it.
#include "updater/pe_version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zeva {
namespace {

// Builds a minimal PE image in memory and checks that ReadFixedVersionInfo finds its version
// record in both 32- and 64-bit forms, and rejects every truncated or altered copy. Put16 and
// Put32 write little-endian values at any offset, growing the string when needed. BuildImage uses
// them to write the headers and one .rsrc section whose raw data starts at file offset 0x200. The
// resource tree leads from type 16 through name 1 and language 0x412 to a data entry for a
// VS_VERSION_INFO block holding kWords as its value.
void Put16(std::string& s, size_t at, uint32_t v) {
  if (s.size() < at + 2) s.resize(at + 2);
  s[at] = char(v & 0xFF);
  s[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, v & 0xFFFF);
  Put16(s, at + 2, v >> 16);
}

constexpr FixedVersionWords kWords = {0xFEEF04BD, 0x10000, 0x00010005, 0x0000000A, 0x00020003,
                                      0x00040005, 0x3F,    0,          0x40004,    1,
                                      0,          0,       0};

// `pe32` chooses the 32-bit optional header.
std::string BuildImage(bool pe32 = false) {
  std::string s(0x200, '\0');
  Put16(s, 0, 0x5A4D);
  Put32(s, 0x3C, 0x40);
  Put32(s, 0x40, 0x00004550);
  const size_t coff = 0x44;
  Put16(s, coff, pe32 ? 0x14C : 0x8664);
  Put16(s, coff + 2, 1);
  // The optional header is 96 or 112 bytes long, followed by 16 data directories of 8 bytes each.
  // The section table therefore starts at 0x138 for PE32 and 0x148 for PE32+, both below 0x200.
  const uint32_t optional_size = pe32 ? 96 + 16 * 8 : 112 + 16 * 8;
  Put16(s, coff + 16, optional_size);
  const size_t optional = coff + 20;
  Put16(s, optional, pe32 ? 0x10B : 0x20B);
  Put32(s, optional + (pe32 ? 92 : 108), 16);
  const size_t directories = optional + (pe32 ? 96 : 112);
  // Data directory 2, the resource table, is at RVA 0x1000 and is 0x100 bytes long.
  Put32(s, directories + 2 * 8, 0x1000);
  Put32(s, directories + 2 * 8 + 4, 0x100);
  const size_t section = optional + optional_size;
  s.replace(section, 5, ".rsrc");
  Put32(s, section + 8, 0x100);
  Put32(s, section + 12, 0x1000);
  Put32(s, section + 16, 0x100);
  Put32(s, section + 20, 0x200);

  std::string r(0x100, '\0');
  auto directory = [&](size_t at, uint32_t id, uint32_t value) {
    Put16(r, at + 14, 1);
    Put32(r, at + 16, id);
    Put32(r, at + 20, value);
  };
  directory(0x00, 16, 0x80000018);
  directory(0x18, 1, 0x80000030);
  directory(0x30, 0x412, 0x48);
  // The data entry's RVA 0x1058 lies 0x58 into the section at RVA 0x1000, whose raw data starts at
  // 0x200, so the block sits at file offset 0x258.
  Put32(r, 0x48, 0x1000 + 0x58);
  Put32(r, 0x4C, 40 + 52);
  const size_t info = 0x58;
  Put16(r, info, 40 + 52);
  Put16(r, info + 2, 52);
  const char16_t key[] = u"VS_VERSION_INFO";
  // The key with its terminator ends 6 + 32 = 38 bytes in and is padded to 40, where the 52-byte
  // value of 13 words starts.
  for (size_t i = 0; i < std::size(key); ++i) Put16(r, info + 6 + 2 * i, key[i]);
  for (size_t i = 0; i < kWords.size(); ++i) Put32(r, info + 40 + 4 * i, kWords[i]);
  return s + r;
}

TEST(PeVersion, ReadsTheFixedRecordOfBothImageKinds) {
  for (const bool pe32 : {false, true}) {
    const auto words = ReadFixedVersionInfo(BuildImage(pe32));
    ASSERT_TRUE(words) << "pe32 " << pe32;
    EXPECT_EQ(*words, kWords);
    // Each word holds two 16-bit parts, high part first, so 0x00010005 and 0x0000000A read as
    // 1.5.0.10.
    EXPECT_EQ(VersionText((*words)[2], (*words)[3]), u"1.5.0.10");
    EXPECT_EQ(VersionText((*words)[4], (*words)[5]), u"2.3.4.5");
  }
}

TEST(PeVersion, EveryShorterImageGivesNothingAndNeverReadsPastItsEnd) {
  const std::string image = BuildImage();
  for (size_t n = 0; n < image.size(); ++n) {
    // Only the last few bytes of the resource section are past the record.
    const auto words = ReadFixedVersionInfo(std::string_view(image).substr(0, n));
    if (words) {
      EXPECT_EQ(*words, kWords) << n;
    }
    // Below 0x200 + 0x58 + 40 + 52 = 0x2B4 bytes the value record is incomplete, so no result may
    // come back.
    if (n < 0x200 + 0x58 + 40 + 52) {
      EXPECT_FALSE(words) << n;
    }
  }
}

TEST(PeVersion, BentImagesGiveNothing) {
  struct Bend {
    const char* what;
    size_t at;  // offset in the image
    int width;  // 2 or 4 bytes
    uint32_t value;
  };
  const size_t rsrc = 0x200;
  // The last bend turns the name-level entry at 0x2C back to its own directory, so where a data
  // entry is expected another directory is found.
  const Bend bends[] = {
      {"no MZ", 0, 2, 0x0000},
      {"PE header beyond the end", 0x3C, 4, 0x7FFFFFF0},
      {"no PE signature", 0x40, 4, 0x12345678},
      {"unknown optional header", 0x58, 2, 0x0107},
      {"no version resource type", rsrc + 0x10, 4, 3},
      {"type entry is no directory", rsrc + 0x14, 4, 0x18},
      {"data entry pointing outside the image", rsrc + 0x48, 4, 0x7FFF0000},
      {"wrong key", rsrc + 0x58 + 6, 2, u'X'},
      {"value too short for the record", rsrc + 0x58 + 2, 2, 10},
      {"no record signature", rsrc + 0x58 + 40, 4, 0},
      {"language level is a directory again", rsrc + 0x2C, 4, 0x80000018},
  };
  for (const Bend& b : bends) {
    std::string image = BuildImage();
    if (b.width == 2) {
      Put16(image, b.at, b.value);
    } else {
      Put32(image, b.at, b.value);
    }
    EXPECT_FALSE(ReadFixedVersionInfo(image)) << b.what;
  }
  EXPECT_FALSE(ReadFixedVersionInfo("plain text, no image at all"));
}

}  // namespace
}  // namespace zeva
