// Finding channels by a part of their name.
#include "client/channel_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zeva {
namespace {

class ChannelSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two groups; the second lists its channels before the first's in the
    // file, and the tree (and the search) show them in group order.
    group(u"뉴스");
    group(u"World");
    channel(1, u"Москва 24");
    channel(0, u"한빛 뉴스");
    channel(0, u"NEWS One");
    channel(1, u"BBC News");
    channel(1, u"Ελληνική ΤΗλεόραση");
    channel(0, u"뉴스 플러스");
    channel(1, u"ＡＢＣ Ｗｏｒｌｄ");
    channel(1, u"Çamlıca TV");
    index_ = ChannelSearchIndex(PlanChannelTree(groups_, channels_));
  }
  void group(const char16_t* name) {
    groups_.push_back(std::make_unique<ChannelGroup>(ChannelGroup{int32_t(groups_.size()), name}));
  }
  void channel(int32_t group, const char16_t* name) {
    channels_.push_back(std::make_unique<ChannelEntry>(ChannelEntry{group, u"1", name, u"0", u""}));
  }
  // The names found, in order, joined by "|".
  std::string Found(const char16_t* text) {
    std::string names;
    for (uint32_t index : index_.Find(text)) {
      if (!names.empty()) names += "|";
      names += Utf16ToUtf8(index_.entry(index).channel->name);
    }
    return names;
  }

  ChannelGroupList groups_;
  ChannelEntryList channels_;
  ChannelSearchIndex index_;
};

TEST_F(ChannelSearch, FindsPartsOfNamesInAnyCaseInTreeOrder) {
  struct Case {
    const char16_t* text;
    const char* found;
  } cases[] = {
      {u"news", "NEWS One|BBC News"},  // the first group's channel first
      {u"NeWs o", "NEWS One"},
      {u"뉴스", "한빛 뉴스|뉴스 플러스"},
      {u"뉴", "한빛 뉴스|뉴스 플러스"},
      {u"ㄴ", ""},  // a letter of a syllable is not the syllable
      {u"빛뉴", ""},
      {u"москва", "Москва 24"},
      {u"ΤΗΛΕΌΡΑΣΗ", "Ελληνική ΤΗλεόραση"},
      {u"ελληνικη", ""},
      {u"abc w", ""},      // full-width letters fold among themselves only
      {u"ΤΗΛΕΟΡΑΣΗ", ""},  // an accent is not left out
      {u"ａｂｃ ｗ", "ＡＢＣ Ｗｏｒｌｄ"},
      {u"çaml", "Çamlıca TV"},
      {u"zzz", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(c.text), c.found) << Utf16ToUtf8(c.text);
  EXPECT_EQ(index_.Find(u"").size(), channels_.size());
  // Each match knows its group.
  const auto& found = index_.Find(u"bbc");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(index_.entry(found[0]).group->name, u"World");
}

// Typing on narrows the last matches; deleting or changing the text searches
// everything again: either way the result is what a fresh search gives.
TEST_F(ChannelSearch, TypingOnAndBackGivesWhatAFreshSearchGives) {
  const char16_t* typed[] = {u"n", u"ne", u"new", u"news", u"new", u"ne", u"", u"b", u"bb", u"o"};
  for (const char16_t* text : typed) {
    const std::string got = Found(text);
    ChannelSearchIndex fresh(PlanChannelTree(groups_, channels_));
    std::string expected;
    for (uint32_t index : fresh.Find(text)) {
      if (!expected.empty()) expected += "|";
      expected += Utf16ToUtf8(fresh.entry(index).channel->name);
    }
    EXPECT_EQ(got, expected) << Utf16ToUtf8(text);
  }
}

}  // namespace
}  // namespace zeva
