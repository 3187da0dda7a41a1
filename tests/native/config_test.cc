#include "client/config.h"

#include <gtest/gtest.h>

#include "base/file.h"
#include "tests/native/temp_dir.h"

namespace zeva {
namespace {

class Config : public ::testing::Test {
 protected:
  zeva::testing::TempDir dir_;
};

TEST_F(Config, ClientAndUpdaterSectionNamesMeet) {
  WriteConfigValue(dir_.text(), kConfigSection, u"UpdateServerListURL", u"http://h/list.txt",
                   kConfigFile);
  EXPECT_EQ(ReadConfigValue(dir_.text(), u"ZEVA", u"UpdateServerListURL", kConfigFile),
            u"http://h/list.txt");
  EXPECT_EQ(*ReadFileBytes(dir_.text() + u"\\config.ini"),
            "[ZEVA]\r\nUpdateServerListURL=http://h/list.txt\r\n");
}

TEST_F(Config, LongValuesAreCutAfter127Characters) {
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
  EXPECT_EQ(ReadConfigValue(dir_.text(), kVersionSection, u"softwareversion", kUpdateFile), u"");
  WriteConfigValue(dir_.text(), kVersionSection, u"softwareversion", u"1.5.0.2", kUpdateFile);
  EXPECT_EQ(ReadConfigValue(dir_.text(), kVersionSection, u"updateinfo", kUpdateFile), u"");
  EXPECT_EQ(ReadConfigValue(dir_.text(), kVersionSection, u"softwareversion", kUpdateFile),
            u"1.5.0.2");
}

}  // namespace
}  // namespace zeva
