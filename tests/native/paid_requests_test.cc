// The login and card binding requests of the two dialogs against scripted
// answers: what is sent, and what each answer asks the dialog to show.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/bind_card_request.h"
#include "client/config.h"
#include "client/login_request.h"
#include "client/text_cipher.h"
#include "tests/native/scripted_http.h"
#include "tests/native/temp_dir.h"

namespace zeva::testing {
namespace {

// Both requests build their URLs from the server address and the session id set here.
SessionState Session() {
  SessionState session;
  session.server_address = u"http://svc:81/tv";
  session.session_id = u"abc";
  return session;
}

// The marker <Result>-4</Result> is 19 characters, so 19 + 1005 blanks fill the body to exactly
// 1024 and the next marker begins the second 1024-byte chunk.
const std::string kFill(1024 - 19, ' ');  // puts the next marker into the second chunk

TEST(LoginRequest, SendsNameAndPasswordAsTheyAre) {
  HttpScript script;
  script.body = "<Result>1</Result>";
  EXPECT_TRUE(RequestLogin(Session(), ScriptedFactory(&script), u"demo", u" pa&ss ").accepted);
  ASSERT_EQ(script.urls.size(), 1u);
  // The name and password go into the query unescaped, blanks and & included, followed by the
  // session id as uuid.
  EXPECT_EQ(script.urls[0], u"http://svc:81/tv/login.action?um=demo&pwd= pa&ss &uuid=abc");
}

TEST(LoginRequest, EmptyFieldsAreRefusedBeforeAnyRequest) {
  struct Case {
    const char16_t* user;
    const char16_t* password;
    const char16_t* status;
    LoginFocus focus;
  } cases[] = {
      {u"", u"secret", u"계정번호를 입력한 후 다시 로그인 하세요 ", LoginFocus::kUserName},
      {u"", u"", u"계정번호를 입력한 후 다시 로그인 하세요 ", LoginFocus::kUserName},
      {u"demo", u"", u"비밀번호를 입력한 후 다시 로그인 하세요 ", LoginFocus::kPassword},
  };
  // Each empty field gives a status text and the field to focus, and the script records no URL, so
  // nothing was sent.
  for (const Case& c : cases) {
    HttpScript script;
    const LoginOutcome outcome =
        RequestLogin(Session(), ScriptedFactory(&script), c.user, c.password);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.status, Text(c.status));
    EXPECT_EQ(outcome.focus, c.focus);
    EXPECT_TRUE(script.urls.empty());
  }
}

// Each chunk is judged by its own marker. A later chunk can still make the login accepted. A chunk
// with no marker sets the status the error page gets, while the focus from an earlier chunk stays.
// A marker split across the 1024 boundary is not recognised. An empty body sets no status at all.
TEST(LoginRequest, AnswersChunkByChunk) {
  struct Case {
    const char* what;
    std::string body;
    bool accepted;
    std::optional<Text> status;
    LoginFocus focus;
  } cases[] = {
      {"accepted", "<Result>1</Result>", true, std::nullopt, LoginFocus::kUnchanged},
      {"wrong password", "<Result>-4</Result>", false, u"아이디 혹은 비밀번호 오류 ",
       LoginFocus::kPassword},
      {"unknown session", "<Result>-1</Result>", false, u"시스템 오류", LoginFocus::kUnchanged},
      {"error page", "<html>500</html>", false, u"시스템 오류", LoginFocus::kUnchanged},
      {"empty answer", "", false, std::nullopt, LoginFocus::kUnchanged},
      {"-4, then a chunk without marker", "<Result>-4</Result>" + kFill + "tail", false,
       u"시스템 오류", LoginFocus::kPassword},
      {"-4, then accepted", "<Result>-4</Result>" + kFill + "<Result>1</Result>", true,
       u"아이디 혹은 비밀번호 오류 ", LoginFocus::kPassword},
      {"1 split by the chunk boundary", std::string(1024 - 9, ' ') + "<Result>1</Result>", false,
       u"시스템 오류", LoginFocus::kUnchanged},
  };
  for (const Case& c : cases) {
    HttpScript script;
    script.body = c.body;
    const LoginOutcome outcome = RequestLogin(Session(), ScriptedFactory(&script), u"demo", u"pw");
    EXPECT_EQ(outcome.accepted, c.accepted) << c.what;
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.focus, c.focus) << c.what;
    // Whatever the answer, the connection is closed exactly once.
    EXPECT_EQ(script.closes, 1) << c.what;
  }
}

TEST(LoginRequest, FailuresOfTheExchange) {
  HttpScript script;
  // When the request does not open, the dialog gets a failure status. When opening throws, the
  // status stays nullopt.
  script.opens = false;
  EXPECT_EQ(RequestLogin(Session(), ScriptedFactory(&script), u"demo", u"pw").status,
            Text(u"로그인 실패 "));

  script = HttpScript{};
  script.open_throws = true;
  const LoginOutcome refused = RequestLogin(Session(), ScriptedFactory(&script), u"demo", u"pw");
  EXPECT_FALSE(refused.accepted);
  EXPECT_EQ(refused.status, std::nullopt) << "without network the status line keeps its text";

  script = HttpScript{};
  script.body = "<Result>-4</Result>";
  // The body is read and then the exchange fails: the status taken from that body is kept, and the
  // connection is still closed once.
  script.fails_after_body = true;
  const LoginOutcome broken = RequestLogin(Session(), ScriptedFactory(&script), u"demo", u"pw");
  EXPECT_EQ(broken.status, Text(u"아이디 혹은 비밀번호 오류 ")) << "what was read before stays";
  EXPECT_EQ(script.closes, 1);
}

TEST(LoginRequest, RememberedLoginHasTheNameAndTheEncipheredPassword) {
  TempDir dir;
  // Writes into the config file in a temporary folder. The password is stored as lowercase hex,
  // which DecipherText turns back into the original.
  RememberLogin(dir.text(), u"demo", u"demo1234");
  EXPECT_EQ(ReadConfigValue(dir.text(), kConfigSection, u"Username", kConfigFile), u"demo");
  const Text pwd = ReadConfigValue(dir.text(), kConfigSection, u"Pwd", kConfigFile);
  EXPECT_EQ(pwd.find_first_not_of(u"0123456789abcdef"), Text::npos) << Utf16ToUtf8(pwd);
  EXPECT_EQ(DecipherText(pwd), u"demo1234");
}

TEST(LoginRequest, OfficialSiteIsOnTheServiceHost) {
  struct Case {
    const char16_t* server;
    const char16_t* site;
  } cases[] = {
      {u"http://127.0.0.1:8080/tv", u"http://127.0.0.1:8080/web/site.html"},
      {u"https://tv.example.com/a/b", u"https://tv.example.com/web/site.html"},
      {u"http://tv.example.com", u"http://tv.example.com/web/site.html"},
      {u"", u""},
      {u"http://", u""},
      {u"not an address", u""},
  };
  // The site is /web/site.html on the scheme, host and port of the server address, with its path
  // dropped. Empty, hostless or unparsable addresses give an empty string.
  for (const Case& c : cases)
    EXPECT_EQ(OfficialSiteAddress(c.server), c.site) << Utf16ToUtf8(c.server);
}

// Flattens the reactions into "status ..." or "message ..." strings, so a whole sequence compares
// in one assertion.
std::vector<std::string> Reactions(const BindOutcome& outcome) {
  std::vector<std::string> out;
  for (const BindReaction& r : outcome.reactions) {
    out.push_back((r.kind == BindReaction::kStatus ? "status " : "message ") + Utf16ToUtf8(r.text));
  }
  return out;
}

TEST(BindCardRequest, SendsCardNumberPasswordAndSession) {
  HttpScript script;
  script.body = "<Result>1</Result>";
  EXPECT_TRUE(
      RequestCardBinding(Session(), ScriptedFactory(&script), u"1000000001", u" 11 ").bound);
  ASSERT_EQ(script.urls.size(), 1u);
  // The query starts with type=1. The card number and password go unescaped, and the session id
  // ends it.
  EXPECT_EQ(script.urls[0],
            u"http://svc:81/tv/bind.action?type=1&cardid=1000000001&cardpwd= 11 &uuid=abc");
}

// Unlike login, binding adds one reaction per chunk: -5 then -6 in two chunks give two status
// lines. Only the first marker in a chunk counts. A body without a marker adds nothing, and empty
// fields are refused with a status before any request.
TEST(BindCardRequest, AnswersChunkByChunk) {
  using R = std::vector<std::string>;
  struct Case {
    const char* what;
    const char16_t* card;
    const char16_t* password;
    std::string body;
    bool bound;
    R reactions;
  } cases[] = {
      {"no card number", u"", u"1111", "", false, R{"status 请输入卡号后再绑定"}},
      {"no password", u"1000000001", u"", "", false, R{"status 请输入密码后再绑定"}},
      {"bound", u"1", u"1", "<Result>1</Result>", true, R{}},
      {"unknown session", u"1", u"1", "<Result>-1</Result>", false, R{"message UUID错误！"}},
      {"no login", u"1", u"1", "<Result>-4</Result>", false, R{"message 还未登录！"}},
      {"wrong card", u"1", u"1", "<Result>-5</Result>", false, R{"status 卡号或者密码错误"}},
      {"server error", u"1", u"1", "<Result>-6</Result>", false, R{"status 系统错误"}},
      {"no marker", u"1", u"1", "<html>404</html>", false, R{}},
      {"-5, then -6", u"1", u"1", "<Result>-5</Result>" + kFill + "<Result>-6</Result>", false,
       R{"status 卡号或者密码错误", "status 系统错误"}},
      {"first marker of a chunk decides", u"1", u"1", "<Result>-6</Result><Result>-1</Result>",
       false, R{"message UUID错误！"}},
  };
  for (const Case& c : cases) {
    HttpScript script;
    script.body = c.body;
    const BindOutcome outcome =
        RequestCardBinding(Session(), ScriptedFactory(&script), c.card, c.password);
    EXPECT_EQ(outcome.bound, c.bound) << c.what;
    EXPECT_EQ(Reactions(outcome), c.reactions) << c.what;
  }
}

TEST(BindCardRequest, FailuresShowNothing) {
  // Whether opening fails or throws, binding leaves nothing for the dialog to show.
  for (const bool throws : {false, true}) {
    HttpScript script;
    script.opens = false;
    script.open_throws = throws;
    const BindOutcome outcome = RequestCardBinding(Session(), ScriptedFactory(&script), u"1", u"1");
    EXPECT_FALSE(outcome.bound);
    EXPECT_TRUE(outcome.reactions.empty());
  }
}

}  // namespace
}  // namespace zeva::testing
