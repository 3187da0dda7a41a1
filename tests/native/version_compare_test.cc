#include "base/version_compare.h"

#include <gtest/gtest.h>

namespace zeva {
namespace {

struct VersionCase {
  const char16_t* installed;
  const char16_t* available;
  bool prompts;
};

class VersionOrder : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionOrder, DecidesWhetherTheAvailableOneIsNewer) {
  const auto& c = GetParam();
  EXPECT_EQ(VersionSortsBefore(c.installed, c.available), c.prompts)
      << Utf16ToUtf8(c.installed) << " vs " << Utf16ToUtf8(c.available);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionOrder,
    ::testing::Values(
        VersionCase{u"1.5.0.2", u"1.5.0.2", false}, VersionCase{u"1.5.0.2", u"1.5.0.3", true},
        VersionCase{u"1.5.0.3", u"1.5.0.2", false},
        // Numbers, not text: the newer 1.5.0.10 is not told to go back to 1.5.0.9.
        VersionCase{u"1.5.0.10", u"1.5.0.9", false}, VersionCase{u"1.5.0.9", u"1.5.0.10", true},
        VersionCase{u"1.5", u"1.5.0.1", true}, VersionCase{u"1.5.0.0", u"1.5", false},
        VersionCase{u"01.5", u"1.5", false},
        // Anything else compares as text, A-Z folded.
        VersionCase{u"", u"1.5.0.2", true}, VersionCase{u"1.5.0.2", u"", false},
        VersionCase{u"", u"", false}, VersionCase{u"1.5.0.2b", u"1.5.0.2C", true},
        VersionCase{u"V1.5", u"v1.5", false}, VersionCase{u"1.5.", u"1.5.0", true},
        VersionCase{u"1.5.0.10 ", u"1.5.0.9", true}));

}  // namespace
}  // namespace zeva
