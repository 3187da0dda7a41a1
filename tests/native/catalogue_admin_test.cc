// zeva-admin catalogue build and show, run as the operators run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace zeva {
namespace {

struct Outcome {
  int status = -1;
  std::string out, err;
};

class CatalogueAdminTest : public ::testing::Test {
 protected:
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs zeva-admin with `arguments` (already quoted for the shell) and
  // `input` on its standard input.
  Outcome Run(const std::string& arguments, const std::string& input = {}) {
    const auto in = File("stdin", input), out = dir_.path() / "stdout",
               err = dir_.path() / "stderr";
    const std::string command = std::string("'") + ZEVA_ADMIN_PATH + "' " + arguments + " <'" +
                                in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

  testing::TempDir dir_;
};

// Values that need escaping in XML or in the lines, or that a careless writer
// or reader would trim or fold.
constexpr char kRows[] =
    "뉴스\t101\tKBS 1\t0\tsop://127.0.0.1:3902/101\n"
    "뉴스\t102\t  leading and trailing  \t1\tsop://127.0.0.1:3902/102\n"
    "뉴스\t103\tAT&T <live> \"quoted\" 'single'\t\tsop://broker.example/채널\n"
    "A & B <c>\t\"id\"\t&amp; is not decoded twice\t 0\t\n"
    "A & B <c>\t105\ttab\\there, back\\\\slash, line\\nend\t0\tsop://x/a&b\n"
    "뉴스\t106\t다시 뉴스\t0\tsop://127.0.0.1:3902/106\n";

constexpr char kShown[] =
    "group\t0\t뉴스\n"
    "group\t1\tA & B <c>\n"
    "group\t2\t뉴스\n"
    "channel\t0\t101\tKBS 1\t0\tsop://127.0.0.1:3902/101\n"
    "channel\t0\t102\t  leading and trailing  \t1\tsop://127.0.0.1:3902/102\n"
    "channel\t0\t103\tAT&T <live> \"quoted\" 'single'\t\tsop://broker.example/채널\n"
    "channel\t1\t\"id\"\t&amp; is not decoded twice\t 0\t\n"
    "channel\t1\t105\ttab\\there, back\\\\slash, line\\nend\t0\tsop://x/a&b\n"
    "channel\t2\t106\t다시 뉴스\t0\tsop://127.0.0.1:3902/106\n";

TEST_F(CatalogueAdminTest, BuildThenShowGivesTheRowsBack) {
  const Outcome built = Run("catalogue build", kRows);
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.out.find("sop://"), std::string::npos);  // addresses are enciphered
  const auto xml = File("tvchannel.xml", built.out);

  const Outcome shown = Run("catalogue show " + Quoted(xml));
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, kShown);
  EXPECT_EQ(shown.err, "");

  // What show prints builds the same catalogue again.
  const Outcome rebuilt = Run("catalogue build", shown.out);
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  EXPECT_EQ(Run("catalogue show " + Quoted(File("again.xml", rebuilt.out))).out, kShown);
}

TEST_F(CatalogueAdminTest, KeyOption) {
  const std::string key = "--key 00112233445566778899AABBCCDDEE ";
  const auto xml = File("keyed.xml", Run("catalogue build " + key, kRows).out);
  EXPECT_EQ(Run("catalogue show " + key + Quoted(xml)).out, kShown);
  EXPECT_NE(Run("catalogue show " + Quoted(xml)).out, kShown);
  EXPECT_EQ(Run("catalogue show --key 0011 " + Quoted(xml)).status, 2);
}

TEST_F(CatalogueAdminTest, ShowReportsTheParserMessage) {
  const Outcome shown =
      Run("catalogue show " + Quoted(File("bad.xml", "<r><groups><group name=\"g\"></r>")));
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.out, "");
  EXPECT_NE(shown.err.find("End tag does not correspond to group"), std::string::npos) << shown.err;

  const Outcome missing = Run("catalogue show " + Quoted(dir_.path() / "missing.xml"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Cannot read the file"), std::string::npos) << missing.err;
}

TEST_F(CatalogueAdminTest, BuildRejectsWhatWouldNotReadBack) {
  struct Case {
    std::string input;
    std::string message;
  };
  const Case cases[] = {
      {"g\t1\tname\t0\n", "line 1: expected 5 values"},
      {"g\t1\tname\t0\tsop://a\n\ng\t2\tbad \\q escape\t0\tsop://b\n", "line 3: a backslash"},
      {"g\t1\tname\t0\tsop://ก.example\n", "line 1: the stream address would not come back"},
      {"g\t1\t\xFF\t0\tsop://a\n", "line 1: not UTF-8"},
      {"channel\t7\t1\tname\t0\tsop://a\n", "line 1: no group line with id 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome built = Run("catalogue build", c.input);
    EXPECT_EQ(built.status, 1);
    EXPECT_EQ(built.out, "");
    EXPECT_NE(built.err.find(c.message), std::string::npos) << built.err;
  }
}

}  // namespace
}  // namespace zeva
