// The start-up checks before any window: the usage report, the version
// query and the decision for the update prompt, against scripted answers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/config.h"
#include "client/update_check.h"
#include "client/usage_report.h"
#include "tests/native/scripted_http.h"
#include "tests/native/temp_dir.h"

namespace zeva::testing {
namespace {

// Routes matches addresses exactly, so the checks must request these strings unchanged, with the
// report address keeping its query.
constexpr char16_t kReportUrl[] = u"http://svc/tv/statics.action?type=3";
constexpr char16_t kVersionUrl[] = u"http://svc/tv/version.action";

// Answers by address; any other address is a host that cannot be reached.
class Routes {
 public:
  // operator[] creates a default script for an unknown address, so simply indexing a route makes
  // it reachable.
  HttpScript& operator[](const Text& url) { return scripts_[url]; }
  const std::vector<Text>& requested() const { return requested_; }

  HttpGetFactory Factory() {
    // Each HttpGet looks its address up when Open is called, so scripts can be replaced between
    // calls.
    return [this] { return std::make_unique<Routed>(this); };
  }

 private:
  class Routed : public HttpGet {
   public:
    explicit Routed(Routes* routes) : routes_(routes) {}
    bool Open(const Text& url) override {
      routes_->requested_.push_back(url);
      auto it = routes_->scripts_.find(url);
      // An address with no script throws from Open, as a failed connection does, after being
      // recorded in requested_.
      if (it == routes_->scripts_.end()) throw HttpError("host not found", 12007);
      // A fresh ScriptedHttp for each Open starts at the beginning of the script's body.
      inner_ = std::make_unique<ScriptedHttp>(&it->second);
      return inner_->Open(url);
    }
    size_t Read(char* buffer, size_t n) override { return inner_->Read(buffer, n); }
    void Close() override {
      // Close, Status and ContentLength can run after Open threw before inner_ was made, so each
      // one checks inner_ first.
      if (inner_) inner_->Close();
    }
    int Status() const override { return inner_ ? inner_->Status() : 0; }
    int64_t ContentLength() const override { return inner_ ? inner_->ContentLength() : -1; }

   private:
    Routes* routes_;
    std::unique_ptr<ScriptedHttp> inner_;
  };

  std::map<Text, HttpScript> scripts_;
  std::vector<Text> requested_;
};

class StartupChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config(u"CommitServerAddress", kReportUrl);
    WriteConfigValue(dir_.text(), kVersionSection, u"updateinfo", kVersionUrl, kUpdateFile);
    WriteConfigValue(dir_.text(), kVersionSection, u"softwareversion", u"1.5.0.2", kUpdateFile);
    routes_[kReportUrl].body = "<Result>1</Result>";
    routes_[kVersionUrl].body = "<Version>1.5.0.2</Version>";
  }
  void Config(TextView key, TextView value) {
    WriteConfigValue(dir_.text(), kConfigSection, key, value, kConfigFile);
  }
  // StaticsFlag records that the report was acknowledged.
  Text Flag() { return ReadConfigValue(dir_.text(), kConfigSection, u"StaticsFlag", kConfigFile); }
  Text Version(const std::string& body) {
    // Replacing the whole script resets the opens and failure settings of any earlier call.
    routes_[kVersionUrl] = HttpScript{};
    routes_[kVersionUrl].body = body;
    return QueryServerVersion(dir_.text(), routes_.Factory());
  }

  TempDir dir_;
  Routes routes_;
};

TEST_F(StartupChecksTest, AcknowledgedReportIsRecordedAndNotSentAgain) {
  EXPECT_TRUE(UsageReportDue(dir_.text()));
  SendUsageReport(dir_.text(), routes_.Factory());
  EXPECT_EQ(Flag(), u"TRUE");
  EXPECT_FALSE(UsageReportDue(dir_.text()));
  // The report is requested once, at the configured address exactly.
  EXPECT_EQ(routes_.requested(), std::vector<Text>{kReportUrl}) << "the address as it stands";
}

TEST_F(StartupChecksTest, ReportIsDueUnlessTheFlagIsExactlyTrue) {
  struct Case {
    const char16_t* flag;
    bool due;
  } cases[] = {{u"TRUE", false}, {u"true", true}, {u"True", true}, {u"", true}, {u"FALSE", true}};
  for (const Case& c : cases) {
    Config(u"StaticsFlag", c.flag);
    EXPECT_EQ(UsageReportDue(dir_.text()), c.due) << Utf16ToUtf8(c.flag);
  }
}

TEST_F(StartupChecksTest, ReportWithoutAcknowledgementLeavesTheFlag) {
  // The third case shows that the acknowledgement is looked for only in the first 1024-byte chunk.
  struct Case {
    const char* what;
    std::string body;
    bool opens;
  } cases[] = {
      {"negative answer", "<Result>0</Result>", true},
      {"empty answer", "", true},
      {"acknowledged only after the first 1024 bytes",
       std::string(1024, ' ') + "<Result>1</Result>", true},
      {"not opened", "<Result>1</Result>", false},
  };
  for (const Case& c : cases) {
    Config(u"StaticsFlag", u"");
    routes_[kReportUrl] = HttpScript{};
    routes_[kReportUrl].body = c.body;
    routes_[kReportUrl].opens = c.opens;
    SendUsageReport(dir_.text(), routes_.Factory());
    EXPECT_EQ(Flag(), u"") << c.what;
  }
  // An empty address matches no route. SendUsageReport still returns normally and the flag stays
  // empty.
  Config(u"CommitServerAddress", u"");
  SendUsageReport(dir_.text(), routes_.Factory());  // unreachable: nothing breaks
  EXPECT_EQ(Flag(), u"");
}

TEST_F(StartupChecksTest, VersionIsTheTaggedValueOfTheLastChunkOf32Bytes) {
  // The answer is read in 32-byte chunks and only the last chunk is searched. The 40-byte body
  // leaves its last 8 bytes, which hold no tags and are returned as they stand, leading space
  // included.
  struct Case {
    std::string body;
    const char16_t* version;
  } cases[] = {
      {"<Version>1.5.0.3</Version>", u"1.5.0.3"},                 // 26 bytes
      {"<Version>1.5.0.3</Version>\r\n", u"1.5.0.3"},             // 28 bytes, still one chunk
      {"<Version>1.5.0.3</Version>       1.5.0.9", u" 1.5.0.9"},  // 40 bytes: the last 8
      {"<Version></Version>", u""},
      {"1.5.0.4", u"1.5.0.4"},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Version(c.body), c.version) << c.body;
  // Forty x's likewise give the last eight unchanged.
  ASSERT_EQ(Version(std::string(40, 'x')), Text(8, u'x'));
}

TEST_F(StartupChecksTest, VersionQueryFailuresGiveTheEmptyVersion) {
  // A response that does not open and an empty updateinfo address both give the empty version.
  routes_[kVersionUrl].opens = false;
  EXPECT_EQ(QueryServerVersion(dir_.text(), routes_.Factory()), u"");
  WriteConfigValue(dir_.text(), kVersionSection, u"updateinfo", u"", kUpdateFile);
  EXPECT_EQ(QueryServerVersion(dir_.text(), routes_.Factory()), u"");
}

// Records the prompt and updater calls in order. confirm is the answer the prompt returns.
class RecordingUpdateUi : public UpdateUi {
 public:
  bool ConfirmUpdate() override {
    events.push_back("prompt");
    return confirm;
  }
  void StartUpdater() override { events.push_back("updater"); }
  bool confirm = false;
  std::vector<std::string> events;
};

TEST_F(StartupChecksTest, PromptFollowsTheVersionRule) {
  using E = std::vector<std::string>;
  struct Case {
    const char16_t* installed;
    const char* announced;  // nullptr: the query fails
    bool confirm;
    StartupPath path;
    E events;
  } cases[] = {
      {u"1.5.0.2", "<Version>1.5.0.2</Version>", true, StartupPath::kMainWindow, E{}},
      {u"1.5.0.2", "<Version>1.5.0.3</Version>", false, StartupPath::kMainWindow, E{"prompt"}},
      {u"1.5.0.2", "<Version>1.5.0.3</Version>", true, StartupPath::kUpdater,
       E{"prompt", "updater"}},
      {u"1.5.0.10", "<Version>1.5.0.9</Version>", true, StartupPath::kMainWindow, E{}},
      {u"1.5.0.3", "<Version>1.5.0.2</Version>", true, StartupPath::kMainWindow, E{}},
      {u"1.5.0.2", nullptr, true, StartupPath::kMainWindow, E{}},
      {u"", "<Version>1.5.0.2</Version>", true, StartupPath::kUpdater, E{"prompt", "updater"}},
  };
  for (const Case& c : cases) {
    WriteConfigValue(dir_.text(), kVersionSection, u"softwareversion", c.installed, kUpdateFile);
    routes_[kVersionUrl] = HttpScript{};
    routes_[kVersionUrl].body = c.announced ? c.announced : "";
    // A nullptr announcement makes Open throw, and RunStartupChecks must absorb that failure.
    routes_[kVersionUrl].open_throws = c.announced == nullptr;
    RecordingUpdateUi ui;
    ui.confirm = c.confirm;
    EXPECT_EQ(RunStartupChecks(dir_.text(), routes_.Factory(), ui), c.path)
        << Utf16ToUtf8(c.installed) << " / " << (c.announced ? c.announced : "none");
    EXPECT_EQ(ui.events, c.events) << Utf16ToUtf8(c.installed);
  }
}

TEST_F(StartupChecksTest, ReportComesBeforeTheVersionQueryAndOnlyWhileDue) {
  RecordingUpdateUi ui;
  RunStartupChecks(dir_.text(), routes_.Factory(), ui);
  RunStartupChecks(dir_.text(), routes_.Factory(), ui);
  // The first run sends the report, which sets the flag. The second run finds the report no longer
  // due and asks only for the version.
  EXPECT_EQ(routes_.requested(), (std::vector<Text>{kReportUrl, kVersionUrl, kVersionUrl}));
}

}  // namespace
}  // namespace zeva::testing
