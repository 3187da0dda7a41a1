#include "base/codepage.h"

#include <gtest/gtest.h>

namespace zeva {
namespace {

class Cp949 : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SetAnsiCodePage("CP949")); }
};

TEST_F(Cp949, KoreanRoundTripsThroughItsTwoByteForm) {
  const std::string bytes = TextToAnsi(u"한글 ZEVA");
  EXPECT_EQ(bytes, "\xC7\xD1\xB1\xDB ZEVA");
  EXPECT_EQ(AnsiToText(bytes), u"한글 ZEVA");
}

TEST_F(Cp949, UnrepresentableAndInvalidInputIsReplaced) {
  EXPECT_EQ(TextToAnsi(u"a\u0416b"), "a\xAC\xA8" "b");  // Cyrillic is in CP949
  EXPECT_EQ(TextToAnsi(u"a\U0001F4FAb"), "a??b");  // one per code unit, as on Windows
  EXPECT_EQ(AnsiToText("a\xC7"), u"a?");  // lead byte without its trail byte, as on Windows
}

TEST(CodePage, UnknownNameIsRefusedAndTheOldOneKept) {
  ASSERT_TRUE(SetAnsiCodePage("CP949"));
  EXPECT_FALSE(SetAnsiCodePage("NO-SUCH-PAGE"));
  EXPECT_EQ(AnsiCodePageName(), "CP949");
}

}  // namespace
}  // namespace zeva
