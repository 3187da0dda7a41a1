// The catalogue file as the client reads it, and the writer the service and
// the operators make it with.
#include "client/channel_catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "client/channel_catalogue_writer.h"
#include "client/text_cipher.h"
#include "temp_dir.h"

namespace zeva {
namespace {

using namespace std::string_literals;

// Produces what the catalogue stores for an address: the address enciphered with the given key
// (the built-in one by default), as UTF-8 to paste into XML.
std::string Enciphered(TextView address, const CipherKey& key = BuiltInCipherKey()) {
  return Utf16ToUtf8(EncipherText(address, key));
}

// A channel as one comparable line: group id|id|name|vip|stream address.
std::string Describe(const ChannelEntry& c) {
  return std::to_string(c.group_id) + "|" + Utf16ToUtf8(c.id) + "|" + Utf16ToUtf8(c.name) + "|" +
         Utf16ToUtf8(c.vip) + "|" + Utf16ToUtf8(c.stream_address);
}

class ChannelCatalogueTest : public ::testing::Test {
 protected:
  // Writes the bytes to tvchannel.xml in the temporary directory and returns that file's path as
  // Text (dir_.text() joined with a backslash), the form LoadChannelCatalogue takes.
  Text Write(const std::string& bytes) {
    const Text path = dir_.text() + u"\\tvchannel.xml";
    std::ofstream(dir_.path() / "tvchannel.xml", std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // Appends to groups_ and channels_ without clearing them. BrokenFilesAppendNothing relies on
  // this to see that a failed load keeps earlier entries.
  void Load(const std::string& bytes) {
    LoadChannelCatalogue(Write(bytes), groups_, channels_, BuiltInCipherKey(), &error_);
  }
  std::vector<std::string> Groups() const {
    std::vector<std::string> out;
    for (const auto& g : groups_) out.push_back(std::to_string(g->id) + "|" + Utf16ToUtf8(g->name));
    return out;
  }
  std::vector<std::string> Channels() const {
    std::vector<std::string> out;
    for (const auto& c : channels_) out.push_back(Describe(*c));
    return out;
  }

  testing::TempDir dir_;
  ChannelGroupList groups_;
  ChannelEntryList channels_;
  std::string error_;
};

using Lines = std::vector<std::string>;

// Group ids follow file order across both <groups> lists: 0, 1, then 2 in the second list. The
// empty group still uses id 1. Name and vip keep their blanks and have &amp; decoded, and a
// missing field reads as empty.
TEST_F(ChannelCatalogueTest, ReadsGroupsAndChannelsInFileOrder) {
  Load(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<tvchannel>\n"
      " <groups>\n"
      "  <group name=\"뉴스\">\n"
      "   <channel id=\"101\"><name>KBS 1</name><vip>0</vip>\n"
      "    <sop_address><item>" +
      Enciphered(u"sop://127.0.0.1:3902/101") +
      "</item></sop_address></channel>\n"
      "   <channel id=\"102\"><name>  MBC &amp; 뉴스 </name><vip> 0</vip></channel>\n"
      "  </group>\n"
      "  <group name=\"빈 그룹\"/>\n"
      " </groups>\n"
      " <!-- a second list of groups continues the numbering -->\n"
      " <groups>\n"
      "  <group><channel><name>KBS 1</name></channel></group>\n"
      " </groups>\n"
      "</tvchannel>\n");
  EXPECT_EQ(error_, "");
  EXPECT_EQ(Groups(), (Lines{"0|뉴스", "1|빈 그룹", "2|"}));
  EXPECT_EQ(Channels(), (Lines{"0|101|KBS 1|0|sop://127.0.0.1:3902/101", "0|102|  MBC & 뉴스 | 0|",
                               "2||KBS 1||"}));
}

// Within a channel each lookup starts after the last element found, so elements out of order are
// missed. CDATA is taken literally without decoding &amp;, and an empty item gives an empty
// address.
TEST_F(ChannelCatalogueTest, LookupsInsideAChannelOnlyGoForward) {
  Load(
      "<r><groups><group name=\"g\">"
      // vip before name: once name is found, vip is looked for after it.
      "<channel id=\"1\"><vip>0</vip><name>late</name></channel>"
      // sop_address before name is not seen either; only the first item counts.
      "<channel id=\"2\"><sop_address><item>" +
      Enciphered(u"early") +
      "</item></sop_address><name>n</name><vip>0</vip></channel>"
      "<channel id=\"3\"><name>n</name><sop_address><item>" +
      Enciphered(u"first") + "</item><item>" + Enciphered(u"second") +
      "</item></sop_address></channel>"
      "<channel id=\"4\"><name>n</name><sop_address><item></item></sop_address></channel>"
      "<channel id=\"5\"><name><![CDATA[<b>&amp;]]></name></channel>"
      "</group></groups></r>");
  EXPECT_EQ(Channels(),
            (Lines{"0|1|late||", "0|2|n|0|", "0|3|n||first", "0|4|n||", "0|5|<b>&amp;||"}));
}

// Groups are only read inside a groups element below the root, and channels only inside such a
// group. Any other nesting is skipped silently, with no error.
TEST_F(ChannelCatalogueTest, NothingIsReadWithoutTheExpectedNesting) {
  struct Case {
    const char* label;
    std::string xml;
  };
  const Case cases[] = {
      {"GroupsAsRoot", "<groups><group name=\"g\"><channel id=\"1\"/></group></groups>"},
      {"GroupOutsideGroups", "<r><group name=\"g\"><channel id=\"1\"/></group></r>"},
      {"ChannelOutsideGroup", "<r><groups><channel id=\"1\"/></groups></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Load(c.xml);
    EXPECT_EQ(error_, "");
    EXPECT_TRUE(Groups().empty());
    EXPECT_TRUE(Channels().empty());
  }
}

// A failed load sets error_ and leaves earlier entries as they were. It adds nothing from the
// broken file, even when its first group had already been opened.
TEST_F(ChannelCatalogueTest, BrokenFilesAppendNothing) {
  const std::string kept =
      "<r><groups><group name=\"kept\"><channel id=\"1\"><name>k</name>"
      "</channel></group></groups></r>";
  Load(kept);
  ASSERT_EQ(Channels().size(), 1u);

  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"", "The file is empty"},
      {"<r><groups><group name=\"g\"><channel id=\"2\"></group></groups></r>",
       "End tag does not correspond to channel"},
      {"<r><groups><group name=\"g\"></groups>", "End tag does not correspond to group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Load(c.bytes);
    EXPECT_EQ(error_, c.error);
    EXPECT_EQ(Groups(), (Lines{"0|kept"}));
    EXPECT_EQ(Channels(), (Lines{"0|1|k||"}));
  }

  // A missing file reports "Cannot read the file" and also leaves the loaded entries unchanged.
  LoadChannelCatalogue(dir_.text() + u"\\missing.xml", groups_, channels_, BuiltInCipherKey(),
                       &error_);
  EXPECT_EQ(error_, "Cannot read the file");
  EXPECT_EQ(Channels().size(), 1u);
}

// Equal names and ids do not merge: each element becomes its own object, and the groups get ids 0
// and 1.
TEST_F(ChannelCatalogueTest, SameNamesAreSeparateEntries) {
  Load(
      "<r><groups>"
      "<group name=\"a\"><channel id=\"1\"><name>KBS</name></channel></group>"
      "<group name=\"a\"><channel id=\"1\"><name>KBS</name></channel></group>"
      "</groups></r>");
  EXPECT_EQ(Groups(), (Lines{"0|a", "1|a"}));
  EXPECT_EQ(Channels(), (Lines{"0|1|KBS||", "1|1|KBS||"}));
  EXPECT_NE(channels_[0].get(), channels_[1].get());
}

// The address comes back only when the loader is given the same key it was enciphered with. This
// call passes no error pointer.
TEST_F(ChannelCatalogueTest, AddressesAreDecipheredWithTheGivenKey) {
  const CipherKey other = *ParseCipherKey("00112233445566778899aabbccddee");
  const std::string xml = "<r><groups><group><channel><sop_address><item>" +
                          Enciphered(u"sop://other", other) +
                          "</item></sop_address></channel></group></groups></r>";
  LoadChannelCatalogue(Write(xml), groups_, channels_, other);
  ASSERT_EQ(channels_.size(), 1u);
  EXPECT_EQ(channels_[0]->stream_address, u"sop://other");
}

// Texts that need escaping, or that a careless reader or writer would change.
const Text kAwkward[] = {
    u"&",         u"<tag>",         u"\"double\" and 'single'", u"  blanks  ",    u" ",
    u"",          u"한국 채널 KBS", u"&amp; &#65; &lt;",        u"<![CDATA[x]]>", u"a]]>b",
    u"tab\there", u"line\r\nend\n", Text(u"zero\0in", 7),       u"📺 emoji",       u"/>",
};

TEST_F(ChannelCatalogueTest, WrittenCatalogueReadsBackUnchanged) {
  std::vector<CatalogueGroup> written;
  for (const Text& text : kAwkward) {
    // Each awkward text serves at once as group name, channel id, name and vip. The address mixes
    // ASCII with Hangul, which AddressSurvivesCipher accepts.
    written.push_back({text, {{text, text, text, u"sop://10.0.0.1:3912/" + Text(u"채널")}}});
  }
  written.push_back({u"empty group", {}});
  written.push_back({u"free", {{u"1", u"free", u"0", u""}}});

  const std::string xml = WriteChannelCatalogue(written);
  Load(xml);
  ASSERT_EQ(error_, "");
  ASSERT_EQ(groups_.size(), written.size());
  // The index walks the flat channels_ list while groups are walked in written order, so the
  // reader must return channels group by group in the order they were written.
  size_t channel = 0;
  for (size_t g = 0; g < written.size(); ++g) {
    SCOPED_TRACE(Utf16ToUtf8(written[g].name));
    EXPECT_EQ(groups_[g]->id, int32_t(g));
    EXPECT_EQ(groups_[g]->name, written[g].name);
    for (const CatalogueChannel& c : written[g].channels) {
      ASSERT_LT(channel, channels_.size());
      const ChannelEntry& read = *channels_[channel++];
      EXPECT_EQ(read.group_id, int32_t(g));
      EXPECT_EQ(read.id, c.id);
      EXPECT_EQ(read.name, c.name);
      EXPECT_EQ(read.vip, c.vip);
      EXPECT_EQ(read.stream_address, c.stream_address);
    }
  }
  // No extra channels may be read beyond those written.
  EXPECT_EQ(channel, channels_.size());
  // No plain address stands in the file.
  EXPECT_EQ(xml.find("sop://"), std::string::npos);
}

// A large catalogue's addresses are deciphered together (through the
// bitsliced rounds); each must still be its own, empty ones staying empty.
TEST_F(ChannelCatalogueTest, ManyAddressesReadBackEachItsOwn) {
  // The 300 channels are spread over 3 groups by n % 3. Every n divisible by 17 gets an empty
  // address. n % 23 extra characters vary the lengths; for example, n = 25 appends "x" and then
  // "채".
  std::vector<CatalogueGroup> written(3);
  for (int n = 0; n < 300; ++n) {
    const Text number = AsciiToText(std::to_string(n));
    Text address = n % 17 == 0 ? Text() : u"sop://broker" + number + u".example:3908/";
    for (int i = 0; i < n % 23; ++i) address += i % 2 ? u"채" : u"x";
    written[size_t(n % 3)].channels.push_back({number, u"채널 " + number, u"1", address});
  }
  Load(WriteChannelCatalogue(written));
  ASSERT_EQ(error_, "");
  ASSERT_EQ(channels_.size(), 300u);
  // Channels come back group by group, so the expected order is group 0's channels, then group
  // 1's, then group 2's, not the order of n.
  size_t channel = 0;
  for (const CatalogueGroup& group : written) {
    for (const CatalogueChannel& c : group.channels) {
      SCOPED_TRACE(Utf16ToUtf8(c.id));
      EXPECT_EQ(channels_[channel]->name, c.name);
      EXPECT_EQ(channels_[channel++]->stream_address, c.stream_address);
    }
  }
}

TEST(ChannelCatalogueWriterTest, AddressSurvivesCipher) {
  EXPECT_TRUE(AddressSurvivesCipher(u"sop://broker.example:3912/123"));
  EXPECT_TRUE(AddressSurvivesCipher(u"sop://채널.example/1"));  // CP949 has Hangul
  EXPECT_FALSE(AddressSurvivesCipher(u"sop://ก.example/1"));    // CP949 has no Thai
  // Text built with an explicit length of 9 keeps the embedded NUL, and such an address is
  // refused.
  EXPECT_FALSE(AddressSurvivesCipher(Text(u"sop://a\0b", 9)));
}

}  // namespace
}  // namespace zeva
