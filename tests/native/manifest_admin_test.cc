// zeva-admin manifest build, keygen, sign and show, run as the operators run
// them: a release folder in, a signed manifest out, read back by the
// updater's own reader and checked with its own verification.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"
#include "updater/manifest_signature.h"
#include "updater/sha256.h"
#include "updater/update_file.h"

namespace zeva {
namespace {

// Result of one run of the admin tool: the exit status, or -1 when the process did not exit
// normally, and what it wrote to standard output and standard error.
struct Outcome {
  int status = -1;
  std::string out, err;
};

class ManifestAdminTest : public ::testing::Test {
 protected:
  // Each test gets a fresh release folder with three files and an empty program folder to compare
  // against. One file is nested two folders deep and has a blank and an ampersand in its name, to
  // exercise path and URL escaping.
  void SetUp() override {
    release_ = dir_.path() / "release";
    program_ = dir_.path() / "program";
    std::filesystem::create_directories(release_ / "skin" / "night");
    std::filesystem::create_directories(program_);
    Write(release_ / "config.ini", "[ZEVA]\r\nHomePage=http://new\r\n");
    // Exactly 300 known bytes, so the manifest's length and SHA-256 can be checked against them.
    Write(release_ / "skin" / "night" / "UL N&1.bmp", std::string(300, 'b'));
    Write(release_ / "Glimter.exe", "MZ not really an image");
  }
  // Truncates and writes raw bytes. The temporary stream is flushed and closed at the end of the
  // statement.
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs the tool through the shell with stdin from /dev/null and both output streams captured in
  // files, which are read back after it exits. Each run overwrites the previous capture.
  Outcome Run(const std::string& arguments) {
    const auto out = dir_.path() / "stdout", err = dir_.path() / "stderr";
    const std::string command = std::string("'") + ZEVA_ADMIN_PATH + "' " + arguments +
                                " </dev/null >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    // WIFEXITED and WEXITSTATUS unpack the wait status that std::system returns. A run ended by a
    // signal is reported as -1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  // Single-quotes a path for the shell, the same way Run quotes the tool's own path.
  static std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

  testing::TempDir dir_;
  std::filesystem::path release_, program_;
};

TEST_F(ManifestAdminTest, BuildDescribesEveryFileAsTheUpdaterReadsIt) {
  // --execute names a file to run together with the parameters after its =, and --register marks
  // one file by its path relative to the release folder. With no --out, the manifest goes to
  // standard output.
  const Outcome built = Run("manifest build --url-base http://h:81/updates/ --execute "
                            "Glimter.exe=-x --register 'skin/night/UL N&1.bmp' " + Q(release_));
  ASSERT_EQ(built.status, 0) << built.err;
  const auto manifest = dir_.path() / "manifest.xml";
  Write(manifest, built.out);

  // Parses the output with the updater's own list, using C:\P as the program folder so the target
  // paths can be checked.
  CUpdateFileList list(InstallDirectories{u"C:\\P", u"W", u"S"});
  ASSERT_TRUE(list.LoadManifest(Utf8ToUtf16(manifest.string()), CreateXmlDomDocument));
  const auto entries = list.Entries();
  // The test indexes the entries, so it expects Glimter.exe first and the nested skin file last.
  ASSERT_EQ(entries.size(), 3u);
  const CUpdateFile& glimter = entries[0];
  EXPECT_EQ(glimter.file_name, u"Glimter.exe");
  EXPECT_TRUE(glimter.execute);
  EXPECT_EQ(glimter.execute_parameters, u"-x");
  EXPECT_EQ(glimter.url, u"http://h:81/updates/Glimter.exe");
  EXPECT_TRUE(glimter.file_version.empty());  // no version resource: decided by time
  const CUpdateFile& skin = entries[2];
  EXPECT_EQ(skin.target_path, u"C:\\P\\skin\\night\\UL N&1.bmp");
  // The blank and the ampersand are percent-encoded in the URL, while the target path keeps them
  // and uses backslashes.
  EXPECT_EQ(skin.url, u"http://h:81/updates/skin/night/UL%20N%261.bmp");
  EXPECT_TRUE(skin.register_file);
  EXPECT_FALSE(skin.execute);
  EXPECT_EQ(skin.length, 300);
  EXPECT_EQ(Utf16ToUtf8(skin.sha256), Sha256Hex(std::string(300, 'b')));
  // The stored time must equal the release file's modification time converted to Windows file-time
  // form.
  const uint64_t stamp =
      WindowsFileTime(std::filesystem::last_write_time(release_ / "skin" / "night" / "UL N&1.bmp"));
  EXPECT_EQ(skin.FileTime(), stamp);
}

TEST_F(ManifestAdminTest, ShowDecidesAgainstTheProgramFolderWithoutTouchingIt) {
  // keygen writes the private key to the given file and prints the public key, which show is given
  // later.
  const Outcome key = Run("manifest keygen " + Q(dir_.path() / "key.pem"));
  ASSERT_EQ(key.status, 0) << key.err;
  const auto manifest = dir_.path() / "manifest.xml";
  // --out is given because build refuses --sign without it, as MistakesAreReported checks.
  const Outcome built = Run("manifest build --url-base http://h --out " + Q(manifest) + " --sign " +
                            Q(dir_.path() / "key.pem") + " " + Q(release_));
  ASSERT_EQ(built.status, 0) << built.err;
  // An older config.ini is installed, a newer Glimter.exe, no skin at all.
  Write(program_ / "config.ini", "old");
  // Config.ini is dated an hour before the release copy so show must report it for update.
  // Glimter.exe, below, is dated an hour later so it counts as current.
  std::filesystem::last_write_time(
      program_ / "config.ini",
      std::filesystem::last_write_time(release_ / "config.ini") - std::chrono::hours(1));
  Write(program_ / "Glimter.exe", "newer");
  std::filesystem::last_write_time(
      program_ / "Glimter.exe",
      std::filesystem::last_write_time(release_ / "Glimter.exe") + std::chrono::hours(1));

  // The public key is the first 130 characters of keygen's output, without the line end.
  const Outcome shown = Run("manifest show " + Q(manifest) + " --program-dir " + Q(program_) +
                            " --public-key " + key.out.substr(0, 130));
  ASSERT_EQ(shown.status, 0) << shown.err;
  const std::string p = program_.string();
  // The first line gives the signature state. Each later line holds name, target path and decision
  // separated by tabs, and the target paths join the program folder with backslashes.
  EXPECT_EQ(shown.out, "signature\tvalid\nGlimter.exe\t" + p + "\\Glimter.exe\tcurrent\n" +
                           "config.ini\t" + p + "\\config.ini\tupdate\n" + "UL N&1.bmp\t" + p +
                           "\\skin\\night\\UL N&1.bmp\tupdate\n");
  // show only reports, so the missing skin folder is not created.
  EXPECT_FALSE(std::filesystem::exists(program_ / "skin"));
}

TEST_F(ManifestAdminTest, ASignatureHoldsOnlyForItsKeyAndTheExactBytes) {
  const auto key_file = dir_.path() / "key.pem", other_file = dir_.path() / "other.pem";
  const Outcome key = Run("manifest keygen " + Q(key_file));
  const Outcome other = Run("manifest keygen " + Q(other_file));
  ASSERT_EQ(key.status, 0) << key.err;
  ASSERT_EQ(other.status, 0) << other.err;
  ASSERT_EQ(key.out.size(), 131u);  // 130 digits and the line's end
  const std::optional<UpdatePublicKey> public_key = ParseUpdatePublicKey(key.out.substr(0, 130));
  ASSERT_TRUE(public_key);
  EXPECT_NE(key.out, other.out);
  // The private key is the owner's alone.
  EXPECT_EQ(std::filesystem::status(key_file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  const auto manifest = dir_.path() / "manifest.xml";
  // Builds an unsigned manifest on standard output, then signs the saved copy separately with
  // manifest sign.
  const std::string text = Run("manifest build --url-base http://h " + Q(release_)).out;
  Write(manifest, text);
  ASSERT_EQ(Run("manifest sign --key " + Q(key_file) + " " + Q(manifest)).status, 0);
  // sign writes its signature beside the manifest, with .sig appended to the full file name.
  const std::string signature = Read(dir_.path() / "manifest.xml.sig");
  ASSERT_EQ(signature.size(), 64u);  // r and s, as BCrypt takes them
  EXPECT_TRUE(VerifyManifestSignature(text, signature, *public_key));

  std::string changed = text;
  changed[text.find("http://h") + 7] = 'x';
  std::string flipped = signature;
  // Flips the lowest bit of byte 10 of the signature.
  flipped[10] ^= 1;
  const std::optional<UpdatePublicKey> other_key = ParseUpdatePublicKey(other.out.substr(0, 130));
  EXPECT_FALSE(VerifyManifestSignature(changed, signature, *public_key));
  EXPECT_FALSE(VerifyManifestSignature(text, flipped, *public_key));
  EXPECT_FALSE(VerifyManifestSignature(text, signature, *other_key));
  // A signature one byte short and one made of 64 zero bytes must both be rejected.
  EXPECT_FALSE(VerifyManifestSignature(text, signature.substr(0, 63), *public_key));
  EXPECT_FALSE(VerifyManifestSignature(text, std::string(64, '\0'), *public_key));

  struct Case {
    std::string manifest_bytes, signature_bytes;  // signature "" = no .sig file
    std::string key;
    const char* state;
  };
  const Case cases[] = {
      {text, signature, key.out.substr(0, 130), "valid"},
      {text, signature, other.out.substr(0, 130), "invalid"},
      {changed, signature, key.out.substr(0, 130), "invalid"},
      {text, flipped, key.out.substr(0, 130), "invalid"},
      {text, "", key.out.substr(0, 130), "missing"},
  };
  for (const Case& c : cases) {
    Write(manifest, c.manifest_bytes);
    // The old .sig is removed before each case, so the "missing" case really finds none.
    std::filesystem::remove(dir_.path() / "manifest.xml.sig");
    if (!c.signature_bytes.empty()) Write(dir_.path() / "manifest.xml.sig", c.signature_bytes);
    const Outcome shown = Run("manifest show " + Q(manifest) + " --program-dir " + Q(program_) +
                              " --public-key " + c.key);
    EXPECT_EQ(shown.out.substr(0, shown.out.find('\n')), std::string("signature\t") + c.state);
    // show exits 0 only for a valid signature, and 1 when it is invalid or missing.
    EXPECT_EQ(shown.status, std::string(c.state) == "valid" ? 0 : 1) << c.state;
  }
}

TEST_F(ManifestAdminTest, MistakesAreReported) {
  struct Case {
    std::string arguments;
    int status;
  };
  // Status 2 covers a wrong command line, a missing or unusable key, a malformed public key, or a
  // keygen target that already exists. Status 1 covers failures of the work itself: a missing
  // release folder, an --execute file not in the release, or a file given to show that is not a
  // manifest.
  const Case cases[] = {
      {"manifest build " + Q(release_), 2},  // no --url-base
      {"manifest build --url-base http://h " + Q(dir_.path() / "none"), 1},
      {"manifest build --url-base http://h --execute Missing.exe " + Q(release_), 1},
      {"manifest show " + Q(release_ / "config.ini") + " --program-dir " + Q(program_), 1},
      {"manifest show " + Q(release_ / "config.ini"), 2},
      {"manifest list x", 2},
      {"manifest keygen " + Q(release_ / "config.ini"), 2},  // never overwrites a file
      {"manifest sign " + Q(release_ / "config.ini"), 2},    // no --key
      {"manifest sign --key " + Q(dir_.path() / "none.pem") + " " + Q(release_ / "config.ini"), 2},
      {"manifest sign --key " + Q(release_ / "config.ini") + " " + Q(release_ / "config.ini"), 2},
      {"manifest build --url-base http://h --sign " + Q(release_ / "config.ini") + " " +
           Q(release_),
       2},  // --sign without --out
      {"manifest build --url-base http://h --out " + Q(dir_.path() / "m.xml") + " --sign " +
           Q(dir_.path() / "none.pem") + " " + Q(release_),
       2},
      {"manifest show " + Q(release_ / "config.ini") + " --program-dir " + Q(program_) +
           " --public-key 04abc",
       2},
  };
  for (const Case& c : cases) {
    const Outcome o = Run(c.arguments);
    EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
    // Every failure must explain itself on standard error, whatever its status.
    EXPECT_FALSE(o.err.empty()) << c.arguments;
  }
}

}  // namespace
}  // namespace zeva
