/*
 * Checks the INI helpers at two levels. The parameterized cases give in-memory text to IniLookup
 * and IniAssign and compare exact results. The IniFile fixture drives ReadIniValue and
 * WriteIniValue against real files in a temporary folder. The lookup cases fix how section and key
 * names are matched, which value wins and what reads as empty. The assign cases fix which lines
 * change and where a missing key or section goes. The file tests first switch the ANSI code page
 * to CP949, so the bytes on disk can be compared exactly.
 */
#include "base/ini.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/codepage.h"
#include "base/file.h"
#include "tests/native/temp_dir.h"

namespace zeva {
namespace {

// One lookup case: the gtest name, the whole file text, the section and key asked for, and the
// value expected. An empty expected value covers both a key that is not found and a key with
// nothing after its equals sign.
struct LookupCase {
  const char* name;
  const char16_t* content;
  const char16_t* section;
  const char16_t* key;
  const char16_t* value;
};

class IniLookupRules : public ::testing::TestWithParam<LookupCase> {};

TEST_P(IniLookupRules, ReadsAsTheProfileFunctionsDo) {
  const auto& c = GetParam();
  // IniLookup gets the raw text, so these cases test parsing alone, with no file or code page
  // involved.
  EXPECT_EQ(IniLookup(c.content, c.section, c.key), c.value);
}

// The final lambda turns each case's name into the test name, so a failure reports for example
// quotes_removed rather than an index.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookupRules,
    ::testing::Values(
        LookupCase{"section_with_trailing_blank", u"[ZEVA]\r\nServerUrl=ab12\r\n", u"ZEVA ",
                   u"ServerUrl", u"ab12"},
        LookupCase{"section_without_blank", u"[ZEVA]\nServerUrl=ab12\n", u"ZEVA", u"ServerUrl",
                   u"ab12"},
        LookupCase{"names_fold_case_and_blanks", u"[ zeva ]\n  serverurl  =  x y  \n", u"ZEVA ",
                   u"ServerUrl", u"x y"},
        LookupCase{"quotes_removed", u"[a]\nk=\" spaced \"\n", u"a", u"k", u" spaced "},
        LookupCase{"unmatched_quote_kept", u"[a]\nk=\"open\n", u"a", u"k", u"\"open"},
        LookupCase{"first_equals_splits", u"[a]\nurl=http://h/x?a=1&b=2\n", u"a", u"url",
                   u"http://h/x?a=1&b=2"},
        LookupCase{"first_of_duplicates", u"[a]\nk=1\nk=2\n", u"a", u"k", u"1"},
        LookupCase{"key_in_other_section", u"[b]\nk=1\n[a]\nj=2\n", u"a", u"k", u""},
        LookupCase{"section_missing", u"[b]\nk=1\n", u"a", u"k", u""},
        LookupCase{"key_before_any_section", u"k=1\n[a]\n", u"a", u"k", u""},
        LookupCase{"empty_value", u"[a]\nk=\n", u"a", u"k", u""},
        LookupCase{"later_section_same_name", u"[a]\nx=1\n[b]\n[A]\nk=3\n", u"a", u"k", u"3"},
        LookupCase{"korean_value", u"[ZEVA]\nUsername=홍길동\n", u"ZEVA ", u"Username",
                   u"홍길동"}),
    [](const auto& info) { return std::string(info.param.name); });

struct AssignCase {
  const char* name;
  const char16_t* before;
  const char16_t* after;
};

class IniAssignRules : public ::testing::TestWithParam<AssignCase> {};

TEST_P(IniAssignRules, ChangesOnlyTheKeyAndKeepsEveryOtherLine) {
  const auto& c = GetParam();
  // Every case sets the same key in section "ZEVA ", yet the expected text shows the header
  // written as [ZEVA]. A new line takes the line break the file already uses: \r\n in one case, \n
  // in another, and \r\n for an empty file.
  EXPECT_EQ(IniAssign(c.before, u"ZEVA ", u"StaticsFlag", u"TRUE"), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniAssignRules,
    ::testing::Values(
        AssignCase{"empty_file", u"", u"[ZEVA]\r\nStaticsFlag=TRUE\r\n"},
        AssignCase{"replace_keeps_neighbours",
                   u"; comment\r\n[ZEVA]\r\nA=1\r\nstaticsflag = no\r\nB=2\r\n",
                   u"; comment\r\n[ZEVA]\r\nA=1\r\nStaticsFlag=TRUE\r\nB=2\r\n"},
        AssignCase{"append_to_section_before_next",
                   u"[ZEVA]\nA=1\n\n[other]\nStaticsFlag=x\n",
                   u"[ZEVA]\nA=1\nStaticsFlag=TRUE\n\n[other]\nStaticsFlag=x\n"},
        AssignCase{"new_section_after_others", u"[other]\nA=1", u"[other]\nA=1\n[ZEVA]\nStaticsFlag=TRUE\n"},
        AssignCase{"last_line_without_break", u"[ZEVA]\nA=1",
                   u"[ZEVA]\nA=1\nStaticsFlag=TRUE\n"},
        AssignCase{"replace_last_line_without_break", u"[ZEVA]\nStaticsFlag=0",
                   u"[ZEVA]\nStaticsFlag=TRUE"},
        AssignCase{"empty_section", u"[ZEVA]\r\n[x]\r\n", u"[ZEVA]\r\nStaticsFlag=TRUE\r\n[x]\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

class IniFile : public ::testing::Test {
 protected:
  // The byte-level expectations below depend on CP949 being the ANSI code page, and the assertion
  // stops the test if it cannot be set.
  void SetUp() override { ASSERT_TRUE(SetAnsiCodePage("CP949")); }
  // Builds a path inside the temporary folder with a backslash separator, the form the INI
  // functions receive.
  Text File(const char* name) const { return dir_.text() + u"\\" + AsciiToText(name); }
  zeva::testing::TempDir dir_;
};

TEST_F(IniFile, MissingFileReadsEmptyAndWritingCreatesIt) {
  const Text file = File("config.ini");
  // A missing file reads as an empty value rather than an error, and the write that follows must
  // create the file.
  EXPECT_EQ(ReadIniValue(file, u"ZEVA ", u"StaticsFlag"), u"");
  ASSERT_TRUE(WriteIniValue(file, u"ZEVA ", u"StaticsFlag", u"TRUE"));
  // Reading back with "ZEVA" instead of "ZEVA " still finds the value, the same blank-insensitive
  // match the lookup cases show.
  EXPECT_EQ(ReadIniValue(file, u"ZEVA", u"StaticsFlag"), u"TRUE");
  // A newly created file gets the trimmed section name and \r\n line ends.
  EXPECT_EQ(*ReadFileBytes(file), "[ZEVA]\r\nStaticsFlag=TRUE\r\n");
}

TEST_F(IniFile, StoresTextInTheAnsiCodePage) {
  const Text file = File("config.ini");
  ASSERT_TRUE(WriteIniValue(file, u"ZEVA ", u"Username", u"홍길동"));
  // The expected bytes are the value encoded in the ANSI code page set in SetUp, not UTF-16.
  // Reading them back must give the original text.
  EXPECT_EQ(*ReadFileBytes(file), "[ZEVA]\r\nUsername=\xC8\xAB\xB1\xE6\xB5\xBF\r\n");
  EXPECT_EQ(ReadIniValue(file, u"ZEVA ", u"Username"), u"홍길동");
}

TEST_F(IniFile, ByteOrderMarksAreReadAndKept) {
  const Text file = File("u.ini");
  {
    // Writes the bytes directly, so the file starts with a byte order mark and holds text in the
    // encoding that mark announces rather than ANSI bytes.
    std::ofstream out(ToFsPath(file), std::ios::binary);
    out << "\xEF\xBB\xBF[version]\r\nsoftwareversion=1.5.0.2\r\nname=\xED\x95\x9C\r\n";
  }
  EXPECT_EQ(ReadIniValue(file, u"version", u"name"), u"한");
  ASSERT_TRUE(WriteIniValue(file, u"version", u"name", u"글"));
  // After the write the mark is still first, the other lines are untouched, and the new value is
  // stored in the file's own encoding rather than the ANSI code page.
  EXPECT_EQ(*ReadFileBytes(file),
            "\xEF\xBB\xBF[version]\r\nsoftwareversion=1.5.0.2\r\nname=\xEA\xB8\x80\r\n");
}

TEST_F(IniFile, WriteIntoAMissingFolderFailsWithoutCreatingAnything) {
  const Text file = dir_.text() + u"\\no-such-folder\\config.ini";
  // The write reports failure instead of creating the folder, and the next line confirms that
  // nothing was made on disk.
  EXPECT_FALSE(WriteIniValue(file, u"ZEVA ", u"A", u"1"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "no-such-folder"));
}

}  // namespace
}  // namespace zeva
