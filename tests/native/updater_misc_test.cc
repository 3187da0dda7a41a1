// The updater's command line and configuration key, its digests and log lines.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <random>

#include "tests/native/temp_dir.h"
#include "updater/command_line.h"
#include "updater/job_errors.h"
#include "updater/log_text.h"
#include "updater/sha256.h"

namespace zeva {
namespace {

// Checks the updater's command line splitting, its config.ini URL reader, its SHA-256 hashers, its
// digest comparison and its log text builders against fixed expectations. The hashing test uses
// OpenSSL's EVP_Digest, through OpenSslSha256Hex, as the reference. It runs the portable block
// function against it and, where the processor has them, the SHA extensions too. Any file a test
// needs is written into a TempDir that the test creates itself.
struct CommandCase {
  const char16_t* command_line;
  const char16_t* url;
  bool auto_update;
};

// Each case starts from the URL "configured". A command line with no space leaves the URL alone,
// and otherwise the text before the first space replaces it. The flag is set only when the rest is
// exactly "auto", upper case included. Two spaces, a trailing word or a trailing blank leave the
// flag false, and a leading space leaves the URL unchanged.
TEST(CommandLine, ReplacesTheUrlOnlyWithASpaceAndSetsAutoOnlyForExactlyAuto) {
  const CommandCase cases[] = {
      {u"", u"configured", false},
      {u"http://h/list.txt auto", u"http://h/list.txt", true},
      {u"http://h/list.txt AUTO", u"http://h/list.txt", true},
      {u"http://h/list.txt", u"configured", false},
      {u"http://h/list.txt  auto", u"http://h/list.txt", false},
      {u"http://h/list.txt auto more", u"http://h/list.txt", false},
      {u"http://h/list.txt ", u"http://h/list.txt", false},
      {u" http://h/list.txt auto", u"configured", false},
  };
  for (const CommandCase& c : cases) {
    Text url = u"configured";
    bool auto_update = false;
    ApplyCommandLine(c.command_line, &url, &auto_update);
    EXPECT_EQ(url, c.url) << Utf16ToUtf8(c.command_line);
    EXPECT_EQ(auto_update, c.auto_update) << Utf16ToUtf8(c.command_line);
  }
}

// The written URL is 9 + 191 = 200 characters and only its first 127 come back; a directory
// without config.ini gives an empty URL.
TEST(CommandLine, ConfiguredUrlIsCutAfter127Characters) {
  testing::TempDir dir;
  const std::string long_url = "http://h/" + std::string(191, 'x');
  std::ofstream(dir.path() / "config.ini")
      << "[ZEVA ]\r\nUpdateServerListURL=" << long_url << "\r\n";
  EXPECT_EQ(ConfiguredServerListUrl(dir.text()), Utf8ToUtf16(long_url.substr(0, 127)));
  testing::TempDir empty;
  EXPECT_EQ(ConfiguredServerListUrl(empty.text()), u"");
}

TEST(Digest, KnownVectorsAndFiles) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes span many 64-byte blocks, and the same bytes written to a file must hash alike
  // through Sha256OfFile.
  const std::string million(1000000, 'a');
  EXPECT_EQ(Sha256Hex(million), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  testing::TempDir dir;
  std::ofstream(dir.path() / "f", std::ios::binary) << million;
  EXPECT_EQ(Sha256OfFile(dir.text() + u"/f"), Sha256Hex(million));
  // A file that cannot be opened gives an empty string, not the digest of empty input.
  EXPECT_EQ(Sha256OfFile(dir.text() + u"/missing"), "");
}

// Reference digest written as two lowercase hex digits per byte, high nibble first: a byte 0xBA
// becomes "ba", so the 32 SHA-256 bytes give 64 characters.
std::string OpenSslSha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

// Both block functions, whatever the lengths around the block and padding
// edges and however the bytes are cut into updates, give OpenSSL's digest.
TEST(Digest, EveryBlockFunctionAgreesWithOpenSslAcrossLengthsAndPieces) {
  struct Function {
    const char* name;
    Sha256BlockFunction blocks;
  };
  std::vector<Function> functions = {{"portable", &Sha256BlocksPortable}};
  if (Sha256ExtensionsAvailable()) {
    functions.push_back({"SHA extensions", &Sha256BlocksExtensions});
  } else {
    std::printf("this processor has no SHA extensions: only the portable blocks are checked\n");
  }
  // 55 is the longest message whose 0x80 byte and 8-byte length still fit in one block, while 56
  // and 57 need a second block. 119 and 120 repeat that edge one block later, and 100003 is not a
  // multiple of 64.
  const size_t lengths[] = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000, 100003};
  // 0: the whole at once; 1000: pieces of 1, 7 and 200 bytes in turn.
  const size_t pieces[] = {0, 1, 7, 63, 64, 65, 4096, 1000};
  std::mt19937 random(7);
  for (const size_t length : lengths) {
    std::string bytes(length, '\0');
    for (char& c : bytes) c = char(random());
    const std::string expected = OpenSslSha256Hex(bytes);
    for (const Function& function : functions) {
      for (const size_t piece : pieces) {
        Sha256 sha(function.blocks);
        const size_t turns[] = {1, 7, 200};
        for (size_t at = 0, turn = 0; at < length; ++turn) {
          // With piece 1000 the sizes cycle 1, 7, 200 by turn. The min below cuts the last piece
          // to what is left, and length 0 makes no Update call at all.
          const size_t n = piece == 0 ? length : piece == 1000 ? turns[turn % 3] : piece;
          const size_t take = std::min(n, length - at);
          sha.Update(bytes.data() + at, take);
          at += take;
        }
        EXPECT_EQ(sha.FinishHex(), expected)
            << function.name << ", " << length << " bytes in pieces of " << piece;
      }
    }
  }
}

TEST(Digest, MatchesOnlySixtyFourHexDigitsOfTheSameValue) {
  const std::string actual = Sha256Hex("abc");
  EXPECT_TRUE(DigestMatches(Utf8ToUtf16(actual), actual));
  Text upper = Utf8ToUtf16(actual);
  for (auto& c : upper) c = char16_t(std::toupper(int(c)));
  EXPECT_TRUE(DigestMatches(upper, actual));
  EXPECT_FALSE(DigestMatches(u"", actual));
  EXPECT_FALSE(DigestMatches(Utf8ToUtf16(actual.substr(0, 63)), actual));
  Text other = Utf8ToUtf16(actual);
  // Swapping between '0' and '1' always changes digit 10, whichever of the two it was.
  other[10] = other[10] == u'0' ? u'1' : u'0';
  EXPECT_FALSE(DigestMatches(other, actual));
  EXPECT_FALSE(DigestMatches(Utf8ToUtf16(actual), ""));  // a file that could not be read
}

TEST(LogLines, TimeStampAndTexts) {
  // Hours, minutes and seconds are padded to two digits, so 9, 5, 0 give "09:05:00".
  EXPECT_EQ(LogLine(9, 5, 0, u"업데이트 완성."), u"09:05:00 업데이트 완성.");
  EXPECT_EQ(Format(log_text::kConnecting, u"서버"), u"연결중... \uFF1A서버");
  EXPECT_EQ(Format(log_text::kFileFailed, u"a.exe", 7u),
            u"파일 다운로드 실패 [a.exe], 오류 코드 [7]");
  EXPECT_EQ(Format(log_text::kManifestFailed, JobErrorText(6), u"S"),
            u"서버파일 할당 실패. 기타 다른 서버에 연결하여 시도해 보십시오.\uFF1AS");
  EXPECT_EQ(JobErrorText(42), JobInitialErrorText());  // a code without a text of its own
  EXPECT_EQ(JobErrorText(7), u"로컬파일 생성 실패");
}

}  // namespace
}  // namespace zeva
