// The catalogue's XML reader: what it accepts, the message of each error, the
// leaf text and attribute readers, and the three-level cursor.
#include "client/xml_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "temp_dir.h"

namespace zeva {
namespace {

using namespace std::string_literals;

// Checks CXmlDocument: ParseText and LoadFile with the error text each failure leaves, the
// decoding done by GetChildText and GetChildAttribute, and the cursor moved by FindChildElement,
// FindElement, EnterElement, LeaveElement and ResetCursor. A parse indexes the elements, and a
// failed parse or load leaves the document empty, so later searches fail and readers give empty
// strings. The cursor holds a current element and a current child below it. FindChildElement moves
// only forward among the children, EnterElement makes the child the current element, and
// LeaveElement goes back up.
struct ParseCase {
  const char* label;
  std::string text;
  bool ok;
  std::string error;  // LastErrorText() afterwards
};

class ParseTextTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTextTest, ResultAndMessage) {
  const ParseCase& c = GetParam();
  CXmlDocument document;
  EXPECT_EQ(document.ParseText(c.text), c.ok);
  // Success leaves an empty message, and so does empty input even though it fails.
  EXPECT_EQ(document.LastErrorText(), c.error);
  // A failed document is empty: nothing can be found in it.
  if (!c.ok) {
    EXPECT_FALSE(document.FindChildElement(""));
  }
}

// Opens depth elements named a, then closes them: Nested(2) is "<a><a></a></a>".
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// Text after the root's end tag is never read, and a zero byte ends the input. So "<r>x</r>\0<"
// passes, while a zero byte before </r> leaves the root unclosed. Messages are cut to 299
// characters, and a depth of 100000 fails with the same message as 1001.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTextTest,
    ::testing::Values(
        ParseCase{"Prolog",
                  "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- note -->\n"
                  "<!DOCTYPE r [ <!ENTITY e \"x>y\"> ]>\n<r/>",
                  true, ""},
        ParseCase{"AfterRootIgnored", "<r></r><broken", true, ""},
        ParseCase{"Empty", "", false, ""},
        ParseCase{"OnlyEndTag", "</r>", false, "Root element not found"},
        ParseCase{"OnlyText", "just text", false, "Element tag not found"},
        ParseCase{"ContentNeverClosed", "<r>text", false, "Element tag not found"},
        // Indexing looks for the next child before it looks for the end tag,
        // so a missing end tag is reported as a missing element tag.
        ParseCase{"EmptyChildNoEndTag", "<a><b/>", false, "Element tag not found"},
        ParseCase{"AbruptEnd", "<r>text<", false, "Abrupt end within tag"},
        ParseCase{"BlanksAfterOpen", "<r>  <   ", false, "Abrupt end within tag"},
        ParseCase{"QuotedTag", "<\"r\"/>", false, "Tag starts with quote"},
        ParseCase{"CommentOpen", "<!-- no end", false, "Invalid node"},
        ParseCase{"DeclarationOpen", "<?xml version", false, "Invalid node"},
        ParseCase{"CdataOpen", "<r><![CDATA[x</r>", false, "Invalid node"},
        ParseCase{"DoctypeOpen", "<!DOCTYPE r [ <!ENTITY e 'x'> ", false, "Invalid node"},
        ParseCase{"BangAtEnd", "<!", false, "Invalid node"},
        ParseCase{"StartTagOpen", "<r a=\"1\"", false, "End of tag not found"},
        ParseCase{"WrongEndTag", "<a></b>", false, "End tag does not correspond to a"},
        ParseCase{"InnerWrongEndTag", "<a><b></a>", false, "End tag does not correspond to b"},
        ParseCase{"LongerEndName", "<a></ab>", false, "End tag does not correspond to a"},
        ParseCase{"EndTagOpen", "<a></a", false, "End tag not completed for element a"},
        ParseCase{"EndTagNoName", "<a></ >", false, "End tag does not correspond to a"},
        ParseCase{"LongNameCut", "<" + std::string(400, 'n') + "></b>", false,
                  ("End tag does not correspond to " + std::string(400, 'n')).substr(0, 299)},
        ParseCase{"ZeroByteEndsDocument", "<r>x</r>\0<"s, true, ""},
        ParseCase{"ZeroByteInsideRoot", "<r>x\0</r>"s, false, "Element tag not found"},
        ParseCase{"DeepestAllowed", Nested(CXmlDocument::kMaxElementDepth), true, ""},
        ParseCase{"TooDeep", Nested(CXmlDocument::kMaxElementDepth + 1), false,
                  "Element a is nested more than 1000 levels deep"},
        ParseCase{"HostileDepth", Nested(100000), false,
                  "Element a is nested more than 1000 levels deep"}),
    [](const auto& info) { return std::string(info.param.label); });

// Parsing again with an unmatched end tag drops the old tree, so search, text, attribute, enter
// and leave all fail or give empty.
TEST(XmlDocumentTest, FailedParseDiscardsThePreviousDocument) {
  CXmlDocument document;
  ASSERT_TRUE(document.ParseText("<r><c>old</c></r>"));
  ASSERT_TRUE(document.FindChildElement("c"));
  EXPECT_FALSE(document.ParseText("<r><c>new</c></x>"));
  EXPECT_FALSE(document.FindChildElement("c"));
  EXPECT_EQ(document.GetChildText(), "");
  EXPECT_EQ(document.GetChildAttribute("id"), "");
  EXPECT_FALSE(document.EnterElement());
  EXPECT_FALSE(document.LeaveElement());
}

TEST(XmlDocumentTest, ManyElementsOutgrowTheFirstTable) {
  // 20 000 bytes size the table for 320 records; 5 000 elements make it grow
  // many times while the indexer holds positions in it.
  std::string text = "<r>";
  // Each n holds the element's position, so the walk below checks order as well as count.
  for (int i = 0; i < 5000; ++i) text += "<c n=\"" + std::to_string(i) + "\"/>";
  text += "</r>";
  CXmlDocument document;
  ASSERT_TRUE(document.ParseText(text));
  int seen = 0;
  while (document.FindChildElement("c")) {
    ASSERT_EQ(document.GetChildAttribute("n"), std::to_string(seen));
    ++seen;
  }
  EXPECT_EQ(seen, 5000);
}

struct TextCase {
  const char* label;
  std::string element;  // the child <c> as written inside <r>...</r>
  std::string text;
};

class ChildTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ChildTextTest, Decoded) {
  CXmlDocument document;
  ASSERT_TRUE(document.ParseText("<r>" + GetParam().element + "</r>"));
  ASSERT_TRUE(document.FindChildElement("c"));
  EXPECT_EQ(document.GetChildText(), GetParam().text);
}

// Numeric references are written as UTF-8 from their low 16 bits: 0x10348 keeps 0x0348, written as
// three bytes, and -1 gives the single byte 0xFF. Digits stop at the first other character, no
// digits give a zero byte, and eight digits leave the reference as written. CDATA content is kept
// undecoded, and text before a CDATA section makes the whole content plain decoded text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChildTextTest,
    ::testing::Values(TextCase{"EmptyElementTag", "<c/>", ""},
                      TextCase{"NothingInside", "<c></c>", ""},
                      TextCase{"BlanksKept", "<c> x </c>", " x "},
                      TextCase{"LineEndsKept", "<c>\r\na\r\n</c>", "\r\na\r\n"},
                      TextCase{"WithChildren", "<c>text<d/></c>", ""},
                      TextCase{"NamedCodes", "<c>&lt;b&gt;&amp;&apos;&quot;</c>", "<b>&'\""},
                      TextCase{"DecimalAndHex", "<c>&#65;&#x42;</c>", "AB"},
                      TextCase{"TwoByteUtf8", "<c>&#233;</c>", "\xC3\xA9"},
                      TextCase{"ThreeByteUtf8", "<c>&#xD55C;</c>", "\xED\x95\x9C"},
                      TextCase{"AboveBmpLosesHighBits", "<c>&#x10348;</c>", "\xE0\x8D\x88"},
                      TextCase{"NegativeIsOneByte", "<c>&#-1;</c>", "\xFF"},
                      TextCase{"LeadingBlanksInNumber", "<c>&#  65;</c>", "A"},
                      TextCase{"NoDigitsIsZero", "<c>&#;x</c>", "\0x"s},
                      TextCase{"DigitsStopAtOther", "<c>&#6z5;</c>", "\x06"},
                      TextCase{"EightDigitsStay", "<c>&#12345678;</c>", "&#12345678;"},
                      TextCase{"AmpersandWithoutCode", "<c>AT&T</c>", "AT&T"},
                      TextCase{"CodeCutByRangeEnd", "<c>&amp</c>", "&amp"},
                      // The ';' of a numeric reference is looked for past the content.
                      TextCase{"SemicolonPastContent", "<c>&#65</c>;", "A"},
                      TextCase{"Cdata", "<c><![CDATA[x<y]]></c>", "x<y"},
                      TextCase{"CdataNotDecoded", "<c>\n  <![CDATA[a&amp;b]]></c>", "a&amp;b"},
                      TextCase{"TextAfterCdataDropped", "<c><![CDATA[x]]>tail</c>", "x"},
                      TextCase{"TextBeforeCdataDecoded", "<c>a<![CDATA[x]]></c>", "a<![CDATA[x]]>"},
                      TextCase{"Utf8PassesThrough", "<c>\xED\x95\x9C\xEA\xB5\xAD</c>",
                               "\xED\x95\x9C\xEA\xB5\xAD"}),
    [](const auto& info) { return std::string(info.param.label); });

struct AttributeCase {
  const char* label;
  std::string attributes;  // written into <c ...>
  std::string value;       // of attribute "id"
};

class AttributeTest : public ::testing::TestWithParam<AttributeCase> {};

// Only a quoted value is read, and only for an attribute named exactly id. Neither idx nor another
// attribute whose value is "id" matches.
TEST_P(AttributeTest, ValueOfId) {
  CXmlDocument document;
  ASSERT_TRUE(document.ParseText("<r><c " + GetParam().attributes + ">text</c></r>"));
  ASSERT_TRUE(document.FindChildElement("c"));
  EXPECT_EQ(document.GetChildAttribute("id"), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeTest,
    ::testing::Values(AttributeCase{"Quoted", "id=\"5\"", "5"},
                      AttributeCase{"SpacesAroundEquals", "id = \"5\"", "5"},
                      AttributeCase{"SingleQuotes", "id='5'", "5"},
                      AttributeCase{"Unquoted", "id=5", ""},
                      AttributeCase{"Absent", "name=\"x\"", ""},
                      AttributeCase{"EmptyValue", "id=\"\"", ""},
                      AttributeCase{"AfterOthers", "name=\"id\" idx=\"1\" id=\"7\"", "7"},
                      AttributeCase{"Decoded", "id=\"a&amp;b&#33;\"", "a&b!"},
                      AttributeCase{"GreaterThanInValue", "t=\"a>b\" id=\"5\"", "5"},
                      AttributeCase{"AfterSlashNotRead", "/ id=\"5\"", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The start tag ends at the first '>', even inside quotes, so the content begins at b" and the
// text read is b">x.
TEST(XmlDocumentTest, GreaterThanInQuotesEndsTheStartTag) {
  CXmlDocument document;
  ASSERT_TRUE(document.ParseText("<r><c t=\"a>b\">x</c></r>"));
  ASSERT_TRUE(document.FindChildElement("c"));
  EXPECT_EQ(document.GetChildText(), "b\">x");
}

// Comments and CDATA sections between children are not children.
constexpr char kTree[] =
    "<root>\n"
    "  <a n=\"1\"/>\n"
    "  <!-- <a n=\"comment\"/> -->\n"
    "  <b n=\"2\"><x n=\"2.1\"/><y n=\"2.2\"/></b>\n"
    "  <a n=\"3\"/>\n"
    "  <![CDATA[ <a n=\"cdata\"/> ]]>\n"
    "  <c n=\"4\"/>\n"
    "</root>";

// Each test starts from kTree parsed afresh; Child reads n of the current child.
class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(document_.ParseText(kTree)); }
  std::string Child() const { return document_.GetChildAttribute("n"); }
  CXmlDocument document_;
};

TEST_F(CursorTest, RepeatedSearchVisitsEachNamedChildInOrder) {
  std::vector<std::string> seen;
  while (document_.FindChildElement("a")) seen.push_back(Child());
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Child(), "3");  // the failed search left the cursor where it was
}

// The empty name matches any element name. x and y inside b are one level down and are not
// visited, and the copies of a inside the comment and the CDATA section are skipped.
TEST_F(CursorTest, EmptyNameVisitsEveryChild) {
  std::vector<std::string> seen;
  while (document_.FindChildElement("")) seen.push_back(Child());
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "4"}));
}

// After a n=3, b lies behind the cursor, so the search fails and the cursor stays on a n=3; c
// still follows.
TEST_F(CursorTest, SearchOnlyLooksAfterTheCurrentChild) {
  ASSERT_TRUE(document_.FindChildElement("a"));
  ASSERT_TRUE(document_.FindChildElement("a"));
  EXPECT_FALSE(document_.FindChildElement("b"));
  EXPECT_EQ(Child(), "3");
  ASSERT_TRUE(document_.FindChildElement("c"));
  EXPECT_EQ(Child(), "4");
}

// Entering b makes its children the level that is searched. Leaving makes b the current child
// again, so the next search starts after b.
TEST_F(CursorTest, EnterAndLeave) {
  EXPECT_FALSE(document_.EnterElement());  // nothing is current yet
  ASSERT_TRUE(document_.FindChildElement("b"));
  ASSERT_TRUE(document_.EnterElement());
  ASSERT_TRUE(document_.FindChildElement("y"));
  EXPECT_EQ(Child(), "2.2");
  EXPECT_FALSE(document_.FindChildElement("x"));  // before y
  ASSERT_TRUE(document_.LeaveElement());
  EXPECT_EQ(Child(), "2");  // b is the child again
  ASSERT_TRUE(document_.FindChildElement("a"));
  EXPECT_EQ(Child(), "3");
  EXPECT_FALSE(document_.LeaveElement());  // already at the root's level
}

// FindElement searches the siblings of the current element; at the start the current level holds
// only root.
TEST_F(CursorTest, FindElementWalksTheCurrentLevel) {
  ASSERT_TRUE(document_.FindElement("root"));
  EXPECT_FALSE(document_.FindElement(""));  // the root has no siblings
  ASSERT_TRUE(document_.FindChildElement("b"));
  ASSERT_TRUE(document_.EnterElement());
  ASSERT_TRUE(document_.FindChildElement("x"));
  ASSERT_TRUE(document_.EnterElement());    // x becomes the current element
  ASSERT_TRUE(document_.FindElement("y"));  // its sibling
  ASSERT_TRUE(document_.LeaveElement());
  EXPECT_EQ(Child(), "2.2");
}

// ResetCursor returns to the position before the first search, so a n=1 is found again.
TEST_F(CursorTest, ResetStartsOver) {
  while (document_.FindChildElement("a")) {
  }
  document_.ResetCursor();
  ASSERT_TRUE(document_.FindChildElement("a"));
  EXPECT_EQ(Child(), "1");
}

// A name matches only in full, so <ab> is passed over when searching for a.
TEST(XmlDocumentTest, NamesMatchWhole) {
  CXmlDocument document;
  ASSERT_TRUE(document.ParseText("<r><ab n=\"1\"/><a n=\"2\"/></r>"));
  ASSERT_TRUE(document.FindChildElement("a"));
  EXPECT_EQ(document.GetChildAttribute("n"), "2");
}

class LoadFileTest : public ::testing::Test {
 protected:
  // Writes the bytes unchanged and returns the path joined with a backslash, as the Text that
  // LoadFile takes.
  Text Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
    return dir_.text() + u"\\" + Utf8ToUtf16(name);
  }
  testing::TempDir dir_;
};

// 100000 blanks ahead of <c> check that the content past them is read too.
TEST_F(LoadFileTest, ReadsTheWholeFile) {
  CXmlDocument document;
  const std::string big(100000, ' ');
  ASSERT_TRUE(document.LoadFile(Write("채널.xml", "<r>" + big + "<c>x</c></r>")));
  ASSERT_TRUE(document.FindChildElement("c"));
  EXPECT_EQ(document.GetChildText(), "x");
}

TEST_F(LoadFileTest, FailuresLeaveAnEmptyDocument) {
  struct Case {
    std::string bytes;  // nothing: no file at all
    bool exists;
    std::string error;
  };
  // Rows: a missing file, a zero-byte file, a file starting with a zero byte, and an unclosed
  // root.
  const Case cases[] = {
      {"", false, "Cannot read the file"},
      {"", true, "The file is empty"},
      {"\0<r/>"s, true, "The document is empty"},
      {"<r><c>x</c>", true, "Element tag not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    CXmlDocument document;
    // Each case first parses a document that has <c>, so the final search shows that the failed
    // load emptied it.
    ASSERT_TRUE(document.ParseText("<r><c>old</c></r>"));
    const Text path = c.exists ? Write("case.xml", c.bytes) : dir_.text() + u"\\missing.xml";
    EXPECT_FALSE(document.LoadFile(path));
    EXPECT_EQ(document.LastErrorText(), c.error);
    EXPECT_FALSE(document.FindChildElement("c"));
  }
}

TEST_F(LoadFileTest, AnsiPath) {
  CXmlDocument document;
  Write("plain.xml", "<r/>");
  // LoadFile also takes a narrow path; here the directory is converted to UTF-8 and joined with
  // '/'.
  EXPECT_TRUE(document.LoadFile(Utf16ToUtf8(dir_.text()) + "/plain.xml"));
}

}  // namespace
}  // namespace zeva
