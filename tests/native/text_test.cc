/*
 * Tests the shared text helpers: trimming of ASCII blanks, case folding and comparison that touch
 * only ASCII letters, UTF-8 and UTF-16 conversion with U+FFFD in place of malformed input, and the
 * printf-like Format with the directives the programs use.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace zeva {
namespace {

TEST(Text, TrimRemovesBlanksAtBothEndsOnly) {
  EXPECT_EQ(Trim(u"  a b \t\r\n"), u"a b");
  EXPECT_EQ(Trim(u" \t "), u"");
  EXPECT_EQ(Trim(u""), u"");
  EXPECT_EQ(Trim(u"\u3000x"), u"\u3000x");  // an ideographic space is text, not a blank
}

TEST(Text, FoldsOnlyAsciiLetters) {
  // Only A to Z change case; the letter with a diacritic and the Hangul syllable come back
  // unchanged.
  EXPECT_EQ(FoldAsciiCase(u"ZEVA Ä 한"), u"zeva Ä 한");
  EXPECT_TRUE(EqualsFolded(u"ServerUrl", u"SERVERURL"));
  // Folding does not let a prefix match: the lengths must be equal as well.
  EXPECT_FALSE(EqualsFolded(u"a", u"ab"));
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  Text utf16;
};

class Utf8Conversion : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Conversion, DecodesLikeThePlatformConverter) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

// Each malformed case puts U+FFFD in the output: the overlong, surrogate and above-max inputs give
// one per byte, while a truncated sequence, at the end or cut short by ASCII, gives a single one.
// The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Conversion,
    ::testing::Values(
        Utf8Case{"ascii", "abc", u"abc"}, Utf8Case{"korean", "\xED\x95\x9C\xEA\xB8\x80", u"한글"},
        Utf8Case{"astral", "\xF0\x9F\x93\xBA", u"\U0001F4FA"},
        Utf8Case{"lone_continuation", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"truncated_at_end", "a\xED\x95", u"a\uFFFD"},
        Utf8Case{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
        Utf8Case{"surrogate_encoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above_max", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"cut_by_ascii", "\xE2\x82x", u"\uFFFDx"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Text, Utf16ToUtf8RoundTripsAndReplacesLoneSurrogates) {
  const Text text = u"ZEVA 자동업데이트 \U0001F4FA";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  // The array ends in 0 because Utf16ToUtf8 takes it here as a terminated string.
  const char16_t lone[] = {u'a', char16_t(0xD800), u'b', 0};
  EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b");
}

TEST(Text, FormatsTheDirectivesTheProgramsUse) {
  // With %.2u, a value is padded with zeros to two digits, so 9 becomes 09.
  EXPECT_EQ(Format(u"%.2u:%.2u:%.2u %s", 9u, 5u, 30u, u"업데이트"), u"09:05:30 업데이트");
  EXPECT_EQ(Format(u"tvcheck.action?id=%s&uuid=%s&tmp=%d", u"7", u"ab", -5), u"tvcheck.action?id=7&uuid=ab&tmp=-5");
  EXPECT_EQ(Format(u"%u", 4294967295u), u"4294967295");
  // The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  EXPECT_EQ(Format(u"%d", int(-2147483647 - 1)), u"-2147483648");
  EXPECT_EQ(Format(u"100%% %s"), u"100% ");  // a directive without an argument is left out
  // An unknown directive is copied as it stands and uses no argument, so "a" goes to %s.
  EXPECT_EQ(Format(u"%x %s", u"a"), u"%x a");
  // Precision counts digits after the sign: -7 with %.3d gives -007.
  EXPECT_EQ(Format(u"%.3d", -7), u"-007");
}

}  // namespace
}  // namespace zeva
