// scripts/layout-demo against a running service: every address it writes
// must be one the service answers, as the client and the updater read them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "client/config.h"
#include "client/text_cipher.h"
#include "tests/native/demo_service_fixture.h"

namespace zeva::testing {
namespace {

using DemoServiceLayoutTest = DemoServiceTest;

int RunLayout(const std::string& dir, const std::string& url) {
  const std::string command = "ZEVA_ADMIN='" ZEVA_ADMIN_PATH "' '" ZEVA_SOURCE_DIR
                              "/scripts/layout-demo' '" +
                              dir + "' '" + url + "' >/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The path and query of a full address on the service.
std::string Target(const std::string& url, const std::string& service_url) {
  EXPECT_EQ(url.rfind(service_url, 0), 0u) << url;
  return url.substr(service_url.size());
}

TEST_F(DemoServiceLayoutTest, EveryConfiguredAddressIsAnsweredByTheService) {
  TempDir program;
  ASSERT_EQ(RunLayout(program.path().string(), service_->url()), 0);
  const Text dir = program.text();
  auto config = [&](const char16_t* key) {
    return Utf16ToUtf8(ReadConfigValue(dir, kConfigSection, key, kConfigFile));
  };
  const std::string url = service_->url();

  // ServerUrl is stored enciphered and deciphers to the base of the actions.
  const Text server = DecipherText(ReadConfigValue(dir, kConfigSection, u"ServerUrl", kConfigFile));
  EXPECT_EQ(Utf16ToUtf8(server), url + "/tv");
  const std::string base = Target(Utf16ToUtf8(server), url);
  const std::string uuid = Authorize();
  EXPECT_EQ(Status(base + "/" + config(u"TvProgram") + "&ack=" + uuid + "00000001&lang=3"), 200);

  EXPECT_EQ(ResultOf(Body(Target(config(u"CommitServerAddress"), url))), "1");
  EXPECT_EQ(Status(Target(config(u"HomePage"), url)), 200);
  EXPECT_EQ(Status(Target(config(u"FeedBack"), url)), 200);
  EXPECT_EQ(Status(Target(config(u"UpdateServerListURL"), url)), 200);
  for (const char16_t* key : {u"StaticsFlag", u"Username", u"Pwd"}) {
    EXPECT_EQ(ReadConfigValue(dir, kConfigSection, key, kConfigFile), u"");
  }

  EXPECT_EQ(ReadConfigValue(dir, kVersionSection, u"softwareversion", kUpdateFile), u"1.5.0.2");
  const std::string version_query =
      Utf16ToUtf8(ReadConfigValue(dir, kVersionSection, u"updateinfo", kUpdateFile));
  EXPECT_EQ(Body(Target(version_query, url)), "<Version>1.5.0.2</Version>");

  EXPECT_TRUE(std::filesystem::exists(program.path() / "logo.html"));
}

TEST(DemoLayout, RefusesAddressesItCannotLayOut) {
  TempDir program;
  // The client's requests are plain HTTP.
  EXPECT_EQ(RunLayout(program.path().string(), "ftp://127.0.0.1:1"), 2);
  EXPECT_EQ(RunLayout(program.path().string(), "127.0.0.1:8080"), 2);
  EXPECT_FALSE(std::filesystem::exists(program.path() / "config.ini"));
}

}  // namespace
}  // namespace zeva::testing
