// Labels of the channel tree, the grouping of channels under their groups and
// the free path's lookup by label.
#include <gtest/gtest.h>

#include "client/channel_label.h"
#include "client/channel_tree_plan.h"
#include "client/free_channel.h"

namespace zeva {
namespace {

// Free channels keep up to 18 characters and paid ones up to 16 before "  VIP". Longer names are
// cut to that count plus "..". Any vip other than exactly "0", even an empty one, counts as paid.
TEST(ChannelLabel, ShortensAndMarksPaidChannels) {
  struct Case {
    Text name;
    Text vip;
    Text label;
  } cases[] = {
      {u"KBS1", u"0", u"KBS1"},
      {u"123456789012345678", u"0", u"123456789012345678"},       // 18: kept whole
      {u"1234567890123456789", u"0", u"123456789012345678.."},    // 19: first 18 and ".."
      {u"MBC", u"1", u"MBC  VIP"},
      {u"1234567890123456", u"1", u"1234567890123456  VIP"},      // 16: kept whole
      {u"12345678901234567", u"1", u"1234567890123456..  VIP"},   // 17: first 16, "..", ending
      {u"SBS", u"", u"SBS  VIP"},                                 // no vip text: paid
      {u"SBS", u" 0", u"SBS  VIP"},                               // not exactly "0": paid
      {u"", u"0", u""},
      {u"한국방송공사제일텔레비전채널입니다아주긴이름", u"0", u""},  // label set below
  };
  // This Hangul name has 22 characters, more than 18, so its expected label is its first 18
  // characters plus "..".
  cases[9].label = cases[9].name.substr(0, 18) + u"..";
  for (const Case& c : cases) {
    EXPECT_EQ(MakeChannelLabel(c.name, c.vip), c.label) << Utf16ToUtf8(c.name);
  }
}

// Only the last three characters are compared, case-sensitively, with "VIP". A free channel whose
// name ends in VIP therefore counts as paid.
TEST(ChannelLabel, VipLabelIsJudgedByItsLastThreeCharacters) {
  EXPECT_TRUE(IsVipLabel(u"MBC  VIP"));
  EXPECT_TRUE(IsVipLabel(u"NEWSVIP"));  // a free channel whose name ends in VIP
  EXPECT_TRUE(IsVipLabel(u"VIP"));
  EXPECT_FALSE(IsVipLabel(u"VI"));
  EXPECT_FALSE(IsVipLabel(u"MBC  vip"));
  EXPECT_FALSE(IsVipLabel(u""));
}

// Helper that owns the groups and channels. Each channel's id is "id-" followed by its name.
struct Catalogue {
  ChannelGroupList groups;
  ChannelEntryList channels;
  void Group(int32_t id, Text name) {
    groups.push_back(std::make_unique<ChannelGroup>(ChannelGroup{id, std::move(name)}));
  }
  // Returns a pointer into the owned list, which the tests compare with the plan's channel
  // pointers.
  const ChannelEntry* Channel(int32_t group, Text name, Text vip, Text address = u"") {
    channels.push_back(std::make_unique<ChannelEntry>(
        ChannelEntry{group, u"id-" + name, name, std::move(vip), std::move(address)}));
    return channels.back().get();
  }
};

// The plan has one entry per group in list order, empty groups included. Channels sit under the
// group whose id they carry, in list order, labelled by MakeChannelLabel. A channel with no
// matching group is left out.
TEST(ChannelTreePlan, GroupsInListOrderWithTheirChannelsInListOrder) {
  Catalogue c;
  c.Group(0, u"뉴스");
  c.Group(1, u"empty");
  c.Group(2, u"드라마");
  const ChannelEntry* a = c.Channel(2, u"a", u"0");
  const ChannelEntry* b = c.Channel(0, u"b", u"1");
  const ChannelEntry* d = c.Channel(2, u"d", u"0");
  c.Channel(7, u"orphan", u"0");  // no group of that id: not shown

  const auto plan = PlanChannelTree(c.groups, c.channels);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].group->name, u"뉴스");
  ASSERT_EQ(plan[0].channels.size(), 1u);
  EXPECT_EQ(plan[0].channels[0].label, u"b  VIP");
  EXPECT_EQ(plan[0].channels[0].channel, b);
  EXPECT_TRUE(plan[1].channels.empty());
  ASSERT_EQ(plan[2].channels.size(), 2u);
  EXPECT_EQ(plan[2].channels[0].channel, a);
  EXPECT_EQ(plan[2].channels[1].channel, d);
}

// Names are compared exactly, with case and trailing blanks counting, and the first match in list
// order is returned. An empty name finds nothing.
TEST(FreeChannel, FirstExactNameMatch) {
  Catalogue c;
  c.Group(0, u"g");
  c.Channel(0, u"KBS", u"0", u"first");
  c.Channel(0, u"KBS", u"0", u"second");
  c.Channel(0, u"kbs", u"0", u"lower");
  ASSERT_NE(FindChannelByName(c.channels, u"KBS"), nullptr);
  EXPECT_EQ(FindChannelByName(c.channels, u"KBS")->stream_address, u"first");
  EXPECT_EQ(FindChannelByName(c.channels, u"kbs")->stream_address, u"lower");
  EXPECT_EQ(FindChannelByName(c.channels, u"KBS "), nullptr);
  EXPECT_EQ(FindChannelByName(c.channels, u""), nullptr);
}

// The lookup needs the full name, so a shortened label (18 characters plus "..") matches no
// channel.
TEST(FreeChannel, ShortenedLabelFindsNothing) {
  Catalogue c;
  c.Group(0, u"g");
  c.Channel(0, u"1234567890123456789", u"0");
  const auto plan = PlanChannelTree(c.groups, c.channels);
  EXPECT_EQ(FindChannelByName(c.channels, plan[0].channels[0].label), nullptr);
}

}  // namespace
}  // namespace zeva
