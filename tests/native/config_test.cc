/*
 * Checks the client's settings files: values written with WriteConfigValue under a section and
 * file come back from ReadConfigValue, with the exact bytes on disk, a 127-character cut and empty
 * reads for absent files or keys. Volume and last-channel settings sit on these helpers, and the
 * tests fix how stored text becomes a VolumeSetting, how StepVolume stays within 0 to 100, and how
 * FindLastChannel prefers a match by id and name over one by id alone. Each fixture test gets its
 * own temporary folder as the program folder.
 */
#include "client/config.h"

#include <gtest/gtest.h>

#include "base/file.h"
#include "client/last_channel.h"
#include "client/volume_setting.h"
#include "tests/native/temp_dir.h"

namespace zeva {
namespace {

class Config : public ::testing::Test {
 protected:
  // A fresh temporary folder per test, passed to the config helpers as the folder holding the
  // files; text() gives its path as Text.
  zeva::testing::TempDir dir_;
};

TEST_F(Config, ClientAndUpdaterSectionNamesMeet) {
  // The write uses kConfigSection and the read uses the literal "ZEVA", so the test fails if the
  // constant and the name read by the other side differ.
  WriteConfigValue(dir_.text(), kConfigSection, u"UpdateServerListURL", u"http://h/list.txt",
                   kConfigFile);
  EXPECT_EQ(ReadConfigValue(dir_.text(), u"ZEVA", u"UpdateServerListURL", kConfigFile),
            u"http://h/list.txt");
  // The file is config.ini in the given folder, with a bracketed section header and CRLF line
  // ends, so kConfigFile must name that file.
  EXPECT_EQ(*ReadFileBytes(dir_.text() + u"\\config.ini"),
            "[ZEVA]\r\nUpdateServerListURL=http://h/list.txt\r\n");
}

TEST_F(Config, LongValuesAreCutAfter127Characters) {
  // 200 characters go in and 127 come back, so no value longer than 127 characters survives a
  // round trip.
  const Text long_value(200, u'x');
  WriteConfigValue(dir_.text(), kConfigSection, u"HomePage", long_value, kConfigFile);
  EXPECT_EQ(ReadConfigValue(dir_.text(), kConfigSection, u"HomePage", kConfigFile),
            Text(127, u'x'));
}

TEST_F(Config, StaticsFlagReadsBackExactly) {
  WriteConfigValue(dir_.text(), kConfigSection, u"StaticsFlag", u"TRUE", kConfigFile);
  EXPECT_EQ(ReadConfigValue(dir_.text(), kConfigSection, u"StaticsFlag", kConfigFile), u"TRUE");
}

TEST_F(Config, MissingFileAndKeyReadEmpty) {
  // Reading before any file exists gives an empty string rather than an error; after a write, a
  // key absent from the same section also reads empty.
  EXPECT_EQ(ReadConfigValue(dir_.text(), kVersionSection, u"softwareversion", kUpdateFile), u"");
  WriteConfigValue(dir_.text(), kVersionSection, u"softwareversion", u"1.5.0.2", kUpdateFile);
  EXPECT_EQ(ReadConfigValue(dir_.text(), kVersionSection, u"updateinfo", kUpdateFile), u"");
  EXPECT_EQ(ReadConfigValue(dir_.text(), kVersionSection, u"softwareversion", kUpdateFile),
            u"1.5.0.2");
}

TEST_F(Config, VolumeSettingReadsWhatTheFileHoldsWithinBounds) {
  // Each case writes the given Volume and Mute text, where nullptr writes no key, and expects the
  // parsed setting: an absent, empty or non-numeric volume reads as 100, spaces around a number
  // are accepted, and out-of-range values are clamped ("150" to 100, "-5" to 0); mute is true for
  // "1" and "2" and false for "0", "", "x" and "1x".
  struct Case {
    const char16_t* volume;  // nullptr: no key
    const char16_t* mute;
    VolumeSetting read;
  } cases[] = {
      {nullptr, nullptr, {100, false}}, {u"35", u"1", {35, true}},    {u"0", u"0", {0, false}},
      {u" 70 ", u"2", {70, true}},      {u"150", u"", {100, false}},  {u"-5", u"x", {0, false}},
      {u"loud", u"1x", {100, false}},   {u"", nullptr, {100, false}},
  };
  for (const Case& c : cases) {
    // A new folder per case, so keys written by an earlier case cannot reach a later read.
    zeva::testing::TempDir dir;
    if (c.volume) WriteConfigValue(dir.text(), kConfigSection, u"Volume", c.volume, kConfigFile);
    if (c.mute) WriteConfigValue(dir.text(), kConfigSection, u"Mute", c.mute, kConfigFile);
    const VolumeSetting read = ReadVolumeSetting(dir.text());
    EXPECT_EQ(read.percent, c.read.percent) << (c.volume ? Utf16ToUtf8(c.volume) : "none");
    EXPECT_EQ(read.mute, c.read.mute) << (c.mute ? Utf16ToUtf8(c.mute) : "none");
  }
  // Writing stores the percent as plain decimal under the same ZEVA section that ReadVolumeSetting
  // reads.
  WriteVolumeSetting(dir_.text(), {45, true});
  EXPECT_EQ(ReadVolumeSetting(dir_.text()), (VolumeSetting{45, true}));
  EXPECT_EQ(ReadConfigValue(dir_.text(), u"ZEVA", u"Volume", kConfigFile), u"45");
}

TEST(VolumeSteps, StayWithinNoneAndFull) {
  struct Case {
    // Each step moves the volume by 5 and the result is clamped to 0 to 100: 98 plus one step is
    // 103, kept at 100; 3 minus one step is -2, kept at 0.
    int from, steps, to;
  } cases[] = {{100, 1, 100}, {100, -1, 95}, {3, -1, 0}, {0, 2, 10}, {98, 1, 100}, {50, -3, 35}};
  for (const Case& c : cases) EXPECT_EQ(StepVolume(c.from, c.steps), c.to) << c.from << c.steps;
}

// The last channel comes back by id and name, else by id alone; a channel
// that was playing when the run ended without closing says so once.
TEST_F(Config, LastChannelIsFoundByIdAndNameElseById) {
  // The list owns its entries through unique_ptr, so the pointers that add returns stay valid as
  // the vector grows.
  ChannelEntryList channels;
  auto add = [&](const char16_t* id, const char16_t* name) {
    channels.push_back(std::make_unique<ChannelEntry>(ChannelEntry{0, id, name, u"0", u""}));
    return channels.back().get();
  };
  const ChannelEntry* news = add(u"101", u"한빛 뉴스");
  // Two entries share id 720: the exact name picks the later one, and any other name falls back to
  // the first with that id.
  const ChannelEntry* renamed = add(u"720", u"누리 라이브");
  const ChannelEntry* exact = add(u"720", u"누리 라이브 24");
  struct Case {
    const char16_t* id;
    const char16_t* name;
    const ChannelEntry* found;
  } cases[] = {
      {u"720", u"누리 라이브 24", exact},  // both: not the first with the id
      {u"720", u"Nuri", renamed},          // the name changed: the first with the id
      {u"101", u"", news},
      {u"999", u"한빛 뉴스", nullptr},  // the id is gone: not found by name
      {u"", u"한빛 뉴스", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLastChannel(channels, LastChannel{c.id, c.name, false}), c.found)
        << Utf16ToUtf8(c.id) << " " << Utf16ToUtf8(c.name);
  }

  // With no file yet, the last channel reads back with an empty id.
  EXPECT_TRUE(ReadLastChannel(dir_.text()).id.empty());
  // The id, the name and a playing mark are stored; ClearChannelPlaying below drops only the mark,
  // so the same entry is still found afterwards.
  RememberPlayingChannel(dir_.text(), *exact);
  LastChannel read = ReadLastChannel(dir_.text());
  EXPECT_EQ(read.id, u"720");
  EXPECT_EQ(read.name, u"누리 라이브 24");
  EXPECT_TRUE(read.was_playing);
  ClearChannelPlaying(dir_.text());
  read = ReadLastChannel(dir_.text());
  EXPECT_EQ(FindLastChannel(channels, read), exact);
  EXPECT_FALSE(read.was_playing);
}

}  // namespace
}  // namespace zeva
