// zeva-admin manifest build and show, run as the operators run them: a
// release folder in, a manifest out, read back by the updater's own reader.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "updater/sha256.h"
#include "updater/update_file.h"

namespace zeva {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

class ManifestAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    release_ = dir_.path() / "release";
    program_ = dir_.path() / "program";
    std::filesystem::create_directories(release_ / "skin" / "night");
    std::filesystem::create_directories(program_);
    Write(release_ / "config.ini", "[ZEVA]\r\nHomePage=http://new\r\n");
    Write(release_ / "skin" / "night" / "UL N&1.bmp", std::string(300, 'b'));
    Write(release_ / "Glimter.exe", "MZ not really an image");
  }
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Outcome Run(const std::string& arguments) {
    const auto out = dir_.path() / "stdout", err = dir_.path() / "stderr";
    const std::string command = std::string("'") + ZEVA_ADMIN_PATH + "' " + arguments +
                                " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  static std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

  testing::TempDir dir_;
  std::filesystem::path release_, program_;
};

TEST_F(ManifestAdminTest, BuildDescribesEveryFileAsTheUpdaterReadsIt) {
  const Outcome built = Run("manifest build --url-base http://h:81/updates/ --execute "
                            "Glimter.exe=-x --register 'skin/night/UL N&1.bmp' " + Q(release_));
  ASSERT_EQ(built.status, 0) << built.err;
  const auto manifest = dir_.path() / "manifest.xml";
  Write(manifest, built.out);

  CUpdateFileList list(InstallDirectories{u"C:\\P", u"W", u"S"});
  ASSERT_TRUE(list.LoadManifest(Utf8ToUtf16(manifest.string()), CreateXmlDomDocument));
  const auto entries = list.Entries();
  ASSERT_EQ(entries.size(), 3u);
  const CUpdateFile& glimter = entries[0];
  EXPECT_EQ(glimter.file_name, u"Glimter.exe");
  EXPECT_TRUE(glimter.execute);
  EXPECT_EQ(glimter.execute_parameters, u"-x");
  EXPECT_EQ(glimter.url, u"http://h:81/updates/Glimter.exe");
  EXPECT_TRUE(glimter.file_version.empty());  // no version resource: decided by time
  const CUpdateFile& skin = entries[2];
  EXPECT_EQ(skin.target_path, u"C:\\P\\skin\\night\\UL N&1.bmp");
  EXPECT_EQ(skin.url, u"http://h:81/updates/skin/night/UL%20N%261.bmp");
  EXPECT_TRUE(skin.register_file);
  EXPECT_FALSE(skin.execute);
  EXPECT_EQ(skin.length, 300);
  EXPECT_EQ(Utf16ToUtf8(skin.sha256), Sha256Hex(std::string(300, 'b')));
  const uint64_t stamp =
      WindowsFileTime(std::filesystem::last_write_time(release_ / "skin" / "night" / "UL N&1.bmp"));
  EXPECT_EQ(skin.FileTime(), stamp);
}

TEST_F(ManifestAdminTest, ShowDecidesAgainstTheProgramFolderWithoutTouchingIt) {
  const Outcome built = Run("manifest build --url-base http://h " + Q(release_));
  ASSERT_EQ(built.status, 0) << built.err;
  const auto manifest = dir_.path() / "manifest.xml";
  Write(manifest, built.out);
  // An older config.ini is installed, a newer Glimter.exe, no skin at all.
  Write(program_ / "config.ini", "old");
  std::filesystem::last_write_time(
      program_ / "config.ini",
      std::filesystem::last_write_time(release_ / "config.ini") - std::chrono::hours(1));
  Write(program_ / "Glimter.exe", "newer");
  std::filesystem::last_write_time(
      program_ / "Glimter.exe",
      std::filesystem::last_write_time(release_ / "Glimter.exe") + std::chrono::hours(1));

  const Outcome shown = Run("manifest show " + Q(manifest) + " --program-dir " + Q(program_));
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::string p = program_.string();
  EXPECT_EQ(shown.out, "Glimter.exe\t" + p + "\\Glimter.exe\tcurrent\n" +
                           "config.ini\t" + p + "\\config.ini\tupdate\n" +
                           "UL N&1.bmp\t" + p + "\\skin\\night\\UL N&1.bmp\tupdate\n");
  EXPECT_FALSE(std::filesystem::exists(program_ / "skin"));
}

TEST_F(ManifestAdminTest, MistakesAreReported) {
  struct Case {
    std::string arguments;
    int status;
  };
  const Case cases[] = {
      {"manifest build " + Q(release_), 2},  // no --url-base
      {"manifest build --url-base http://h " + Q(dir_.path() / "none"), 1},
      {"manifest build --url-base http://h --execute Missing.exe " + Q(release_), 1},
      {"manifest show " + Q(release_ / "config.ini") + " --program-dir " + Q(program_), 1},
      {"manifest show " + Q(release_ / "config.ini"), 2},
      {"manifest list x", 2},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
    EXPECT_FALSE(o.err.empty()) << c.arguments;
  }
}

}  // namespace
}  // namespace zeva
