// zeva-admin catalogue build and show, run as the operators run them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "client/channel_catalogue.h"
#include "temp_dir.h"

namespace zeva {
namespace {

// Result of one run of the tool: status is the exit code, or -1 when the process did not end by
// exiting; out and err hold the whole captured standard output and standard error.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Fixture that runs zeva-admin through the shell, with every file it needs kept in a temporary
// directory of its own.
class CatalogueAdminTest : public ::testing::Test {
 protected:
  // Writes the bytes unchanged, in binary and truncating any earlier file of that name, and
  // returns the path. A later call with the same name replaces the content, which Run relies on
  // for its "stdin" file.
  std::filesystem::path File(const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  // Reads a whole file back as raw bytes, with no newline translation, so comparisons see exactly
  // what the tool wrote.
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs zeva-admin with `arguments` (already quoted for the shell) and
  // `input` on its standard input.
  Outcome Run(const std::string& arguments, const std::string& input = {}) {
    // Standard input always comes from a file, even an empty one, so the tool never reads the
    // terminal. Output and error go to fixed file names that each run overwrites, so an Outcome
    // only describes the latest run.
    const auto in = File("stdin", input), out = dir_.path() / "stdout",
               err = dir_.path() / "stderr";
    // The tool path and the three redirection paths are wrapped in single quotes so blanks in them
    // survive the shell. The arguments are pasted in as given, which is why callers wrap paths
    // with Quoted.
    const std::string command = std::string("'") + ZEVA_ADMIN_PATH + "' " + arguments + " <'" +
                                in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
    // std::system returns a wait status, not the exit code. WIFEXITED and WEXITSTATUS pull the
    // code out, so exit(2) gives 2, while a run ended by a signal becomes -1.
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
  }
  // Uses the same single quoting as Run, for paths passed inside the arguments.
  std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

  // Holds every file the tests write, including the standard streams of each run.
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

// This is what show prints for kRows: the group lines first, numbered by position, then the
// channel lines led by their group number. The 뉴스 rows are split by the "A & B <c>" rows, so the
// later 뉴스 row (106) becomes a separate group 2 and does not join group 0. Blanks, quotes, & and
// backslash sequences come back byte for byte.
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

// Round trip: build from tab-separated lines on stdin, show the XML, then feed show's
// "group"/"channel" lines back into build. Both input forms must give the same catalogue.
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
  // The rebuilt XML must show exactly as kShown, so show's output is a complete input for build.
  EXPECT_EQ(Run("catalogue show " + Quoted(File("again.xml", rebuilt.out))).out, kShown);
}

// Build and show must be given the same --key for the rows to come back. Show without it does not
// reproduce them.
TEST_F(CatalogueAdminTest, KeyOption) {
  const std::string key = "--key 00112233445566778899AABBCCDDEE ";
  const auto xml = File("keyed.xml", Run("catalogue build " + key, kRows).out);
  EXPECT_EQ(Run("catalogue show " + key + Quoted(xml)).out, kShown);
  EXPECT_NE(Run("catalogue show " + Quoted(xml)).out, kShown);
  // A key of this shorter length makes show exit with 2.
  EXPECT_EQ(Run("catalogue show --key 0011 " + Quoted(xml)).status, 2);
}

// Both a malformed file and a missing one make show exit with 1 and print nothing on stdout. The
// text the catalogue reader reports is passed on in stderr.
TEST_F(CatalogueAdminTest, ShowReportsTheParserMessage) {
  const Outcome shown =
      Run("catalogue show " + Quoted(File("bad.xml", "<r><groups><group name=\"g\"></r>")));
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.out, "");
  // This is the same message ChannelCatalogueTest expects from LoadChannelCatalogue for an
  // unclosed group.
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
  // The third case uses an address that AddressSurvivesCipher refuses. The last case is a channel
  // line that names a group id no earlier group line declared.
  const Case cases[] = {
      {"g\t1\tname\t0\n", "line 1: expected 5 values"},
      {"g\t1\tname\t0\tsop://a\n\ng\t2\tbad \\q escape\t0\tsop://b\n", "line 3: a backslash"},
      {"g\t1\tname\t0\tsop://ก.example\n", "line 1: the stream address would not come back"},
      {"g\t1\t\xFF\t0\tsop://a\n", "line 1: not UTF-8"},
      {"channel\t7\t1\tname\t0\tsop://a\n", "line 1: no group line with id 7"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the expected message, so the failing case can be told apart.
    SCOPED_TRACE(c.message);
    const Outcome built = Run("catalogue build", c.input);
    EXPECT_EQ(built.status, 1);
    EXPECT_EQ(built.out, "");
    EXPECT_NE(built.err.find(c.message), std::string::npos) << built.err;
  }
}

// A channel of a catalogue as the client reads it back.
struct Row {
  // All fields are kept as UTF-8 text, with group holding the group's name rather than its number,
  // so expected rows can be written literally.
  std::string group, id, name, vip, address;
  // The defaulted comparison lets EXPECT_EQ compare whole vectors of rows.
  bool operator==(const Row&) const = default;
};

// gtest uses this printer to show rows in failure messages.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << row.group << " | " << row.id << " | " << row.name << " | " << row.vip << " | "
             << row.address;
}

struct PlaylistCase {
  const char* what;
  std::string playlist;
  std::string paid;  // --paid options, quoted for the shell
  // The rows are listed in the order the client reads them back, which is group by group.
  std::vector<Row> rows;
};

// Adds a reader that checks a built catalogue with the client's own loading code, not with
// zeva-admin show.
class M3uCatalogueTest : public CatalogueAdminTest {
 protected:
  // The groups in file order and the channels, read by the client's reader.
  std::vector<std::string> groups_;
  // Loads the file with the built-in key and expects no error. It turns each channel's group_id
  // into a name by indexing groups_, and .at throws if an id points past the list.
  std::vector<Row> ReadBack(const std::filesystem::path& xml) {
    ChannelGroupList groups;
    ChannelEntryList channels;
    std::string error;
    LoadChannelCatalogue(Utf8ToUtf16(xml.string()), groups, channels, BuiltInCipherKey(), &error);
    EXPECT_EQ(error, "");
    // Cleared so that groups_ only reflects the latest file read.
    groups_.clear();
    for (const auto& group : groups) groups_.push_back(Utf16ToUtf8(group->name));
    std::vector<Row> rows;
    for (const auto& c : channels) {
      // This treats group_id as a position in the groups list, which holds because the reader
      // numbers groups 0, 1, 2 in file order.
      rows.push_back({groups_.at(size_t(c->group_id)), Utf16ToUtf8(c->id), Utf16ToUtf8(c->name),
                      Utf16ToUtf8(c->vip), Utf16ToUtf8(c->stream_address)});
    }
    return rows;
  }
};

TEST_F(M3uCatalogueTest, PlaylistBecomesACatalogue) {
  // The expected rows show the build rules. Channels gather under group-title in order of first
  // appearance. A missing or empty group-title goes to "기타". The name comes from after the comma,
  // or from tvg-name when that is empty, or else from the id, as in the fifth row of case 2. Every
  // channel in a --paid group gets vip 1.
  const PlaylistCase cases[] = {
      {"an operator's playlist: byte order mark, CR LF, header attributes, other directives, "
       "groups coming back",
       "\xEF\xBB\xBF#EXTM3U x-tvg-url=\"http://epg.example/guide.xml\"\r\n"
       "#EXTINF:-1 tvg-id=\"101\" tvg-name=\"KBS1\" group-title=\"뉴스\",KBS 1 HD\r\n"
       "http://tv.example/kbs1/index.m3u8\r\n"
       "\r\n"
       "#EXTINF:-1 tvg-id=\"sports.kr\" tvg-logo=\"http://l/a.png\" group-title=\"스포츠\","
       "Golf, \"Live\" & more\r\n"
       "#EXTVLCOPT:http-user-agent=Mozilla\r\n"
       "http://tv.example/golf.ts\r\n"
       "#EXTINF:0 tvg-name=\"YTN 24\" group-title=\"뉴스\",\r\n"
       "  http://tv.example/ytn.m3u8  \r\n"
       "#EXTINF:-1 tvg-id=\"1\",Radio\r\n"
       "rtmp://radio.example/live\r\n",
       "--paid 스포츠",
       {{"뉴스", "101", "KBS 1 HD", "0", "http://tv.example/kbs1/index.m3u8"},
        // Numbers from 1 up, past the 1 a later channel brings along.
        {"뉴스", "3", "YTN 24", "0", "http://tv.example/ytn.m3u8"},
        {"스포츠", "2", "Golf, \"Live\" & more", "1", "http://tv.example/golf.ts"},
        {"기타", "1", "Radio", "0", "rtmp://radio.example/live"}}},
      {"no header, LF, ids that cannot stand as they are",
       "#EXTINF:-1 tvg-id=\"7\" group-title=\"A\",first\n"
       "http://a/1\n"
       "#EXTINF:-1 tvg-id=\"7\" group-title=\"B\",same id again\n"
       "http://a/2\n"
       "#EXTINF:-1 tvg-id=\"007\" group-title=\"A\",leading zero\n"
       "http://a/3\n"
       "#EXTINF:-1 tvg-id=\"1234567890\" group-title=\"B\",ten digits\n"
       "http://a/4\n"
       "#EXTINF:-1 tvg-id=\"\" group-title=\"\" tvg-name=\"\",\n"
       "http://a/5",
       "--paid A --paid=B",
       {{"A", "7", "first", "1", "http://a/1"},
        {"A", "2", "leading zero", "1", "http://a/3"},
        {"B", "1", "same id again", "1", "http://a/2"},
        {"B", "3", "ten digits", "1", "http://a/4"},
        {"기타", "4", "4", "0", "http://a/5"}}},
  };
  for (const PlaylistCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto playlist = File("list.m3u8", c.playlist);
    const auto xml = dir_.path() / "tvchannel.xml";
    // -o sends the XML to a file, leaving stdout empty. "--paid=B" is accepted just like "--paid
    // A".
    const Outcome built =
        Run("catalogue build --m3u " + Quoted(playlist) + " " + c.paid + " -o " + Quoted(xml));
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, "");
    EXPECT_EQ(Read(xml).find("http://"), std::string::npos) << "addresses are enciphered";
    // This also checks that the header, byte order mark, CR LF endings, blank lines and #EXTVLCOPT
    // directives are skipped, and that blanks around an address are trimmed.
    EXPECT_EQ(ReadBack(xml), c.rows);
  }
  // Without -o the catalogue goes to standard output.
  const Outcome printed =
      Run("catalogue build --m3u " + Quoted(File("one.m3u", "#EXTINF:-1,One\nhttp://one\n")));
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(ReadBack(File("printed.xml", printed.out)),
            (std::vector<Row>{{"기타", "1", "One", "0", "http://one"}}));
}

TEST_F(M3uCatalogueTest, LineItCannotReadStopsTheBuildNamingTheLine) {
  struct Case {
    std::string playlist;
    std::string options;
    std::string message;
  };
  const Case cases[] = {
      {"#EXTM3U\n#EXTINF:-1,A\n#EXTINF:-1,B\nhttp://b\n", "", "line 2: #EXTINF without an address"},
      {"#EXTINF:-1,A\nhttp://a\n#EXTINF:-1,B\n\n#EXTVLCOPT:x=y\n", "",
       "line 3: #EXTINF without an address"},
      {"#EXTM3U\r\n#EXTINF:-1,A\r\nhttp://a\r\nhttp://b\r\n", "",
       "line 4: an address without #EXTINF"},
      {"#EXTINF:-1 tvg-id=\"1\" group-title=\"News,Tom\nhttp://a\n", "",
       "line 1: #EXTINF attribute group-title: the quote of its value does not close"},
      {"\n\n#EXTINF:-1 tvg-id=101,A\nhttp://a\n", "",
       "line 3: #EXTINF attribute tvg-id: the value must be in double quotes"},
      {"#EXTINF:-1 tvg-id,A\nhttp://a\n", "", "line 1: #EXTINF attribute tvg-id has no"},
      {"#EXTINF:-1 =\"1\",A\nhttp://a\n", "", "line 1: #EXTINF has an attribute without a name"},
      {"#EXTINF:-1 tvg-id=\"1\"group-title=\"G\",A\nhttp://a\n", "",
       "line 1: #EXTINF attributes must be separated by blanks"},
      {"#EXTINF:-1 tvg-id=\"1\"\nhttp://a\n", "", "line 1: #EXTINF has no comma"},
      {"#EXTINF:live,A\nhttp://a\n", "", "line 1: #EXTINF must begin with a duration"},
      {"#EXTINF:-1,A\nhttp://a/\xFF\n", "", "line 2: not UTF-8"},
      {"#EXTINF:-1,A\nhttp://ก.example/\n", "", "line 2: the address would not come back"},
      {"#EXTINF:-1 group-title=\"뉴스\",A\nhttp://a\n", "--paid 스포츠",
       "--paid 스포츠: the playlist has no such group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto xml = dir_.path() / "never.xml";
    const Outcome built = Run("catalogue build --m3u " + Quoted(File("bad.m3u", c.playlist)) + " " +
                              c.options + " -o " + Quoted(xml));
    EXPECT_EQ(built.status, 2);
    EXPECT_NE(built.err.find(c.message), std::string::npos) << built.err;
    EXPECT_EQ(built.out, "");
    EXPECT_FALSE(std::filesystem::exists(xml)) << "no catalogue is written";
  }
  // A catalogue already there stays as it was.
  const auto kept = File("kept.xml", "earlier");
  EXPECT_EQ(
      Run("catalogue build --m3u " + Quoted(File("bad.m3u", "http://a\n")) + " -o " + Quoted(kept))
          .status,
      2);
  // The failed build must leave the bytes of an existing -o file as they were.
  EXPECT_EQ(Read(kept), "earlier");
}

// Each of these exits with 2: --paid without --m3u, an extra argument after the playlist, and
// --m3u given to show. A playlist that cannot be read exits with 1 instead.
TEST_F(M3uCatalogueTest, ArgumentsOfAPlaylistBuild) {
  const auto playlist = File("ok.m3u", "#EXTINF:-1,A\nhttp://a\n");
  EXPECT_EQ(Run("catalogue build --paid A", "").status, 2) << "--paid belongs to --m3u";
  EXPECT_EQ(Run("catalogue build --m3u " + Quoted(playlist) + " extra").status, 2);
  EXPECT_EQ(Run("catalogue show --m3u " + Quoted(playlist) + " x.xml").status, 2);
  const Outcome missing = Run("catalogue build --m3u " + Quoted(dir_.path() / "missing.m3u"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
  // Lines of the tab-separated form go to -o as well.
  const auto xml = dir_.path() / "from-lines.xml";
  // Without --m3u the tab-separated lines from stdin are built, and -o receives the XML in place
  // of stdout.
  ASSERT_EQ(Run("catalogue build -o " + Quoted(xml), "뉴스\t101\tKBS 1\t0\tsop://a/101\n").status,
            0);
  EXPECT_EQ(ReadBack(xml), (std::vector<Row>{{"뉴스", "101", "KBS 1", "0", "sop://a/101"}}));
}

}  // namespace
}  // namespace zeva
