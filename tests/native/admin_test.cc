// zeva-admin as operators run it: the built program, its output and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/text.h"
#include "client/text_cipher.h"
#include "temp_dir.h"

// Runs the built zeva-admin binary as a child process for each case and checks its exit status,
// standard output and standard error. The expected output is mostly computed in-process with the
// same cipher functions, key and code page. RunAdmin does the spawning and capturing, while Key
// and Encipher build the expected digits. SetAnsiCodePage changes a process-wide setting, so each
// test sets the page it needs right before computing an expectation. `environ` is passed to
// posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace zeva {
namespace {

// `status` keeps -1 when the spawn fails or the child does not exit normally.
struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program with its standard output and error in files (or standard
// output into `out_file` when given).
Outcome RunAdmin(const std::vector<std::string>& args, const std::string& out_file = {}) {
  const testing::TempDir dir;
  // A caller-chosen `out_file` replaces only standard output; standard error always goes to the
  // temporary directory.
  const std::string out_path = out_file.empty() ? (dir.path() / "out").string() : out_file;
  const std::string err_path = (dir.path() / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opens run in the child before the program starts, so descriptors 1 and 2 are files from
  // its first write.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  // The first argument is the program path, as argv[0] conventionally is, and the list must end in
  // a null pointer.
  std::vector<std::string> argv_strings = {ZEVA_ADMIN_PATH};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The char pointers point into `argv_strings`, which must stay alive and unchanged until
  // posix_spawn returns.
  for (std::string& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);

  Outcome outcome;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, ZEVA_ADMIN_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << ZEVA_ADMIN_PATH;
  if (spawned != 0) return outcome;
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  // A child killed by a signal is reported as -1, distinct from any exit code.
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  // With `out_file` given, the output went elsewhere (for example /dev/full) and `out` stays
  // empty.
  if (out_file.empty()) outcome.out = ReadAll(out_path);
  outcome.err = ReadAll(err_path);
  return outcome;
}

// 15 key bytes written as 30 hex digits, the length the program demands.
constexpr char kKey[] = "0102030405060708090a0b0c0d0e0f";

// value() throws if the text does not parse, which fails the test.
CipherKey Key(std::string_view hex) { return ParseCipherKey(hex).value(); }

std::string Encipher(TextView text, std::string_view key) {
  // CP949 is the page these tests expect when the program gets no --codepage.
  EXPECT_TRUE(SetAnsiCodePage("CP949"));
  return Utf16ToUtf8(EncipherText(text, Key(key)));
}

TEST(Admin, EnciphersWithTheGivenKey) {
  const Outcome r = RunAdmin({"encipher", "--key", kKey, "12345678"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The literal digits pin the output independently of EncipherText, so a change to both sides
  // still fails here.
  EXPECT_EQ(r.out, "f4f941e89620e843\n");
  EXPECT_EQ(r.out, Encipher(u"12345678", kKey) + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(Admin, DefaultKeyIsTheBuiltInOne) {
  const Outcome r = RunAdmin({"encipher", "http://127.0.0.1:8080/"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Utf16ToUtf8(EncipherText(u"http://127.0.0.1:8080/")) + "\n");
}

TEST(Admin, DeciphersUpperCaseDigits) {
  std::string digits = Encipher(u"12345678", kKey);
  // Upper-casing the hex digits checks that decipher accepts either case.
  for (char& c : digits) c = char(std::toupper(c));
  const Outcome r = RunAdmin({"decipher", "--key=" + std::string(kKey), digits});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "12345678\n");
}

TEST(Admin, KoreanRoundTripsInCp949) {
  const std::string korean = "한국어 채널 비밀번호";
  const Outcome enciphered = RunAdmin({"encipher", "--codepage", "cp949", korean});
  ASSERT_EQ(enciphered.status, 0) << enciphered.err;
  ASSERT_TRUE(SetAnsiCodePage("CP949"));
  EXPECT_EQ(enciphered.out, Utf16ToUtf8(EncipherText(Utf8ToUtf16(korean))) + "\n");

  // Drops the trailing newline the program prints after the digits.
  const std::string digits = enciphered.out.substr(0, enciphered.out.size() - 1);
  const Outcome deciphered = RunAdmin({"decipher", digits});
  EXPECT_EQ(deciphered.status, 0) << deciphered.err;
  EXPECT_EQ(deciphered.out, korean + "\n");
}

TEST(Admin, CodePageDecidesTheBytes) {
  // "é" is the one byte E9 in CP1252; CP949 gives it another form.
  const Outcome r = RunAdmin({"encipher", "--key", kKey, "--codepage", "CP1252", "café"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(SetAnsiCodePage("CP1252"));
  EXPECT_EQ(r.out, Utf16ToUtf8(EncipherText(u"café", Key(kKey))) + "\n");
  ASSERT_TRUE(SetAnsiCodePage("CP949"));
  // Under CP949 "é" becomes different bytes, so the same text enciphers to different digits.
  EXPECT_NE(r.out, Utf16ToUtf8(EncipherText(u"café", Key(kKey))) + "\n");
}

TEST(Admin, OperandBeginningWithDashFollowsDoubleDash) {
  const Outcome r = RunAdmin({"encipher", "--key", kKey, "--", "-secret"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Encipher(u"-secret", kKey) + "\n");
}

TEST(Admin, OutputThatCannotBeWrittenIsAFailure) {
  // Every write to /dev/full fails, and the program must then exit with 1.
  const Outcome r = RunAdmin({"encipher", "12345678"}, "/dev/full");
  EXPECT_EQ(r.status, 1);
}

TEST(Admin, HelpGoesToStandardOutput) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"encipher", "--help"}, {"decipher", "-h"}}) {
    const Outcome r = RunAdmin(args);
    EXPECT_EQ(r.status, 0) << args.front();
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("usage: zeva-admin", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  const Outcome overview = RunAdmin({"--help"});
  EXPECT_NE(overview.out.find("encipher"), std::string::npos);
  EXPECT_NE(overview.out.find("decipher"), std::string::npos);
}

TEST(Admin, BadArgumentsAreRefusedWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // part of what stderr says
  };
  const Case cases[] = {
      {{}, "missing command"},
      {{"frobnicate", "x"}, "unknown command 'frobnicate'"},
      {{"encipher"}, "missing TEXT"},
      {{"decipher"}, "missing DIGITS"},
      {{"encipher", "a", "b"}, "unexpected argument 'b'"},
      {{"encipher", "--key", "0102", "a"}, "30 hexadecimal digits"},
      {{"encipher", "--key", "0102030405060708090a0b0c0d0e0g", "a"}, "30 hexadecimal digits"},
      {{"decipher", "--key", "0102030405060708090a0b0c0d0e0f00", "ab"}, "30 hexadecimal digits"},
      {{"encipher", "a", "--key"}, "--key needs a value"},
      {{"encipher", "--codepage", "NO-SUCH-PAGE", "a"}, "unknown code page 'NO-SUCH-PAGE'"},
      {{"encipher", "--verbose", "a"}, "unknown option --verbose"},
      {{"encipher", "-secret"}, "unknown option -secret"},
      {{"encipher", "--key", kKey, "--key", kKey, "a"}, "--key given twice"},
  };
  for (const Case& c : cases) {
    const Outcome r = RunAdmin(c.args);
    SCOPED_TRACE(c.message);
    // Argument errors exit with 2, print nothing on standard output, and prefix the message with
    // the program name.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("zeva-admin: ", 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace zeva
