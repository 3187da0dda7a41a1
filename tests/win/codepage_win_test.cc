#include <windows.h>

#include <gtest/gtest.h>

#include "base/codepage.h"

namespace zeva {
namespace {

// The suite's users run Korean Windows; the tests run with LANG=ko_KR.UTF-8.
TEST(WindowsCodePage, IsKoreanAndConvertsBothWays) {
  ASSERT_EQ(GetACP(), 949u);
  EXPECT_EQ(AnsiCodePageName(), "CP949");
  EXPECT_EQ(TextToAnsi(u"한글"), "\xC7\xD1\xB1\xDB");
  EXPECT_EQ(AnsiToText("\xC7\xD1\xB1\xDB", AnsiScope::kThread), u"한글");
  EXPECT_EQ(AnsiToText("a\xC7"), u"a?");  // a lead byte without its trail byte
  EXPECT_EQ(TextToAnsi(u"a\U0001F4FAb"), "a??b");
  EXPECT_EQ(TextToAnsi(u"a\u0416b"), "a\xAC\xA8" "b");
}

}  // namespace
}  // namespace zeva
