/*
 * Checks that the client's config reading and writing and the platform's private-profile functions
 * agree on the same INI files, and that an atomic file write replaces a file that is already
 * there. Each test runs in a fresh folder under the temporary path, made in SetUp and removed with
 * its contents in TearDown. Each test writes through one side and reads back through the other.
 * The tests take kConfigSection with kConfigFile to mean the ZEVA section of config.ini, and
 * kVersionSection with kUpdateFile the version section of update.ini.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "base/file.h"
#include "client/config.h"

namespace zeva {
namespace {

class ConfigFilesOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps parallel test runs apart. The Hangul suffix makes the folder name
    // itself non-ASCII, so the path conversions are tested along with the values.
    dir_ = std::wstring(temp) + L"zeva-config-" + std::to_wstring(GetCurrentProcessId()) +
           L"-설정";
    CreateDirectoryW(dir_.c_str(), nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  Text Dir() const { return Text(FromWin(dir_)); }
  std::wstring dir_;
};

// Our reader and the platform's profile functions must agree on the files
// an installation carries and on what the client writes.
TEST_F(ConfigFilesOnDisk, PlatformProfileFunctionsReadWhatWeWrite) {
  WriteConfigValue(Dir(), kConfigSection, u"Username", u"홍길동", kConfigFile);
  WriteConfigValue(Dir(), kConfigSection, u"StaticsFlag", u"TRUE", kConfigFile);
  const std::wstring file = dir_ + L"\\config.ini";
  wchar_t value[128] = {};
  // The size is in characters and matches the buffer. With the empty default, a missing key leaves
  // the buffer empty and the expectation below fails.
  GetPrivateProfileStringW(L"ZEVA", L"Username", L"", value, 128, file.c_str());
  EXPECT_STREQ(value, L"홍길동");
  GetPrivateProfileStringW(L"ZEVA", L"StaticsFlag", L"", value, 128, file.c_str());
  EXPECT_STREQ(value, L"TRUE");
}

TEST_F(ConfigFilesOnDisk, WeReadWhatThePlatformWrites) {
  const std::wstring file = dir_ + L"\\update.ini";
  WritePrivateProfileStringW(L"version", L"softwareversion", L"1.5.0.2", file.c_str());
  WritePrivateProfileStringW(L"version", L"updateinfo", L"http://127.0.0.1/v?x=1", file.c_str());
  EXPECT_EQ(ReadConfigValue(Dir(), kVersionSection, u"softwareversion", kUpdateFile), u"1.5.0.2");
  EXPECT_EQ(ReadConfigValue(Dir(), kVersionSection, u"updateinfo", kUpdateFile),
            u"http://127.0.0.1/v?x=1");
  // An edit keeps the other key the platform wrote.
  WriteConfigValue(Dir(), kVersionSection, u"softwareversion", u"1.5.0.3", kUpdateFile);
  wchar_t value[128] = {};
  GetPrivateProfileStringW(L"version", L"updateinfo", L"", value, 128, file.c_str());
  EXPECT_STREQ(value, L"http://127.0.0.1/v?x=1");
  GetPrivateProfileStringW(L"version", L"softwareversion", L"", value, 128, file.c_str());
  EXPECT_STREQ(value, L"1.5.0.3");
}

TEST_F(ConfigFilesOnDisk, AtomicWriteReplacesAnExistingFile) {
  const Text file = Dir() + u"\\tvchannel.xml";
  ASSERT_TRUE(WriteFileAtomic(file, "first"));
  // The second write meets an existing target and must still succeed.
  ASSERT_TRUE(WriteFileAtomic(file, "second"));
  EXPECT_EQ(*ReadFileBytes(file), "second");
}

}  // namespace
}  // namespace zeva
