// DispatchPlayRequest with a recording stand-in for the windows and a
// scripted access check: every path a user can walk, as the sequence of
// checks, dialogs, messages and player starts it produces.
#include "client/play_dispatch.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace zeva::testing {
namespace {

// Records each UI call as a string, so a test compares the whole path in one assertion. Each
// dialog succeeds only when a name or card was scripted, and hands it back through its out
// parameter.
class RecordingUi : public PlayDispatchUi {
 public:
  explicit RecordingUi(SessionState* session) : session_(session) {}

  bool RunLoginDialog(Text* user_name) override {
    events.push_back("login");
    if (login_user.empty()) return false;
    *user_name = login_user;
    return true;
  }
  bool RunBindCardDialog(Text* card_number) override {
    events.push_back("bind");
    if (bind_card.empty()) return false;
    *card_number = bind_card;
    return true;
  }
  void ShowMessage(TextView text, TextView caption) override {
    events.push_back("message " + Utf16ToUtf8(text) + "|" + Utf16ToUtf8(caption));
  }
  // Reads stream_address from the session at the moment of the call, so the event shows the
  // address the dispatch set before starting the player.
  void StartPlayer() override { events.push_back("play " + Utf16ToUtf8(session_->stream_address)); }

  Text login_user;  // empty: the login dialog is cancelled
  Text bind_card;   // empty: the binding dialog is cancelled
  std::vector<std::string> events;

 private:
  // Points into the Outcome that Dispatch builds, so it sees the same session the dispatch
  // changes.
  SessionState* session_;
};

struct Outcome {
  std::vector<std::string> events;
  SessionState session;
};

// The access check answers from `tokens` in order and records each call.
Outcome Dispatch(const ChannelEntry* chosen, std::deque<Text> tokens, Text login_user = {},
                 Text bind_card = {}, SessionState session = {}) {
  // The session is copied into the result first and the UI gets a pointer into that copy, so the
  // events and the final session come from one run.
  Outcome run{{}, session};
  RecordingUi ui(&run.session);
  ui.login_user = login_user;
  ui.bind_card = bind_card;
  // Logs the channel id, then hands out the scripted tokens in order. Once they run out it returns
  // a token no case scripts, so an extra check shows up as a mismatch.
  const AccessCheck check = [&](TextView id) {
    ui.events.push_back("check " + Utf16ToUtf8(id));
    if (tokens.empty()) return Text(u"(no more answers)");
    Text token = tokens.front();
    tokens.pop_front();
    return token;
  };
  DispatchPlayRequest(chosen, run.session, check, ui);
  run.events = ui.events;
  // Leftover tokens mean the dispatch stopped before the case expected.
  EXPECT_TRUE(tokens.empty()) << "every scripted answer is asked for";
  return run;
}

ChannelEntry Channel(const char16_t* id, const char16_t* name, const char16_t* vip) {
  ChannelEntry entry;
  entry.id = id;
  entry.name = name;
  entry.vip = vip;
  entry.stream_address = Text(u"http://live/") + id;
  return entry;
}

using Events = std::vector<std::string>;
// Message text and caption joined by |, as ShowMessage records them. The not-registered message
// below has an empty caption.
const std::string kServerError = "message 서버 접속 오류! |ZEVA  알림글";
const std::string kNotRegistered =
    "message 이 상품은 아직 등록되지 않았습니다. 카드번호를 입력해 등록하세요. |";

TEST(PlayDispatch, FreeChannelsPlayAtOnceWhateverTheirName) {
  const ChannelEntry plain = Channel(u"101", u"한빛 뉴스", u"0");
  const ChannelEntry named_vip = Channel(u"102", u"MUSIC VIP", u"0");
  const ChannelEntry long_name = Channel(u"103", u"스포츠 하이라이트 전문 채널 플러스", u"0");
  // One name contains VIP and another is long, yet vip "0" alone makes each play with no access
  // check.
  for (const ChannelEntry* channel : {&plain, &named_vip, &long_name}) {
    SessionState session;
    session.selected_channel = u"label as the tree shows it";
    const Outcome run = Dispatch(channel, {}, {}, {}, session);
    EXPECT_EQ(run.events, Events{"play http://live/" + Utf16ToUtf8(channel->id)})
        << Utf16ToUtf8(channel->name);
    EXPECT_EQ(run.session.stream_address, channel->stream_address);
    // The dispatch must not overwrite selected_channel.
    EXPECT_EQ(run.session.selected_channel, u"label as the tree shows it")
        << "the label stays the player's title";
  }
}

TEST(PlayDispatch, FreeChannelWithoutStreamAddressStillStarts) {
  ChannelEntry channel = Channel(u"101", u"무료", u"0");
  // With an empty address the player still starts, and the event is just "play ".
  channel.stream_address.clear();
  EXPECT_EQ(Dispatch(&channel, {}).events, Events{"play "});
}

TEST(PlayDispatch, ItemWithoutChannelDoesNothing) {
  // A null channel produces no events at all.
  EXPECT_EQ(Dispatch(nullptr, {}).events, Events{});
}

TEST(PlayDispatch, PaidChannelIsDecidedByItsVipFieldNotItsName) {
  // A paid channel whose label the tree shortened: the record is what counts.
  const ChannelEntry channel = Channel(u"305", u"프리미엄 영화 전문 채널 골드", u"1");
  SessionState logged_in;
  logged_in.user_name = u"viewer";
  // vip "1" leads to a check with the channel id, and the token cn lets a logged-in user play.
  EXPECT_EQ(Dispatch(&channel, {u"cn"}, {}, {}, logged_in).events,
            (Events{"check 305", "play http://live/305"}));
}

// The user and card fields before are seeded into the session, and those after are what the
// dispatch must leave there. So a name from the login dialog or a card from the binding dialog is
// expected to be stored.
TEST(PlayDispatch, PaidPaths) {
  struct Case {
    const char* what;
    std::deque<Text> tokens;
    const char16_t* login_user;  // "" cancels the login
    const char16_t* bind_card;   // "" cancels the binding
    const char16_t* user_before;
    const char16_t* card_before;
    Events events;
    const char16_t* user_after;
    const char16_t* card_after;
  } cases[] = {
      {"granted to a logged-in user",
       {u"cn"},
       u"",
       u"",
       u"viewer",
       u"",
       {"check 305", "play http://live/305"},
       u"viewer",
       u""},
      {"granted while nobody logged in during this run",
       {u"cn"},
       u"",
       u"",
       u"",
       u"",
       {"check 305", kServerError},
       u"",
       u""},
      {"unknown session", {u"un1"}, u"", u"", u"", u"", {"check 305"}, u"", u""},
      {"unknown channel", {u"un2"}, u"", u"", u"", u"", {"check 305"}, u"", u""},
      {"no answer", {u"0"}, u"", u"", u"", u"", {"check 305", kServerError}, u"", u""},
      {"answer without marker", {u""}, u"", u"", u"", u"", {"check 305", kServerError}, u"", u""},
      {"login, then granted",
       {u"un3", u"cn"},
       u"demo",
       u"",
       u"",
       u"",
       {"check 305", "login", "check 305", "play http://live/305"},
       u"demo",
       u""},
      {"login cancelled, asked again",
       {u"un3", u"un3"},
       u"",
       u"",
       u"",
       u"",
       {"check 305", "login", "check 305"},
       u"",
       u""},
      {"login, then the card, then granted",
       {u"un3", u"un4", u"cn"},
       u"demo",
       u"4000000004",
       u"",
       u"",
       {"check 305", "login", "check 305", "bind", "check 305", "play http://live/305"},
       u"demo",
       u"4000000004"},
      {"login, then no answer",
       {u"un3", u"0"},
       u"demo",
       u"",
       u"",
       u"",
       {"check 305", "login", "check 305"},
       u"demo",
       u""},
      {"card bound, then granted",
       {u"un4", u"cn"},
       u"",
       u"1000000001",
       u"demo",
       u"",
       {"check 305", "bind", "check 305", "play http://live/305"},
       u"demo",
       u"1000000001"},
      {"binding cancelled, no card before",
       {u"un4"},
       u"",
       u"",
       u"demo",
       u"",
       {"check 305", "bind"},
       u"demo",
       u""},
      {"binding cancelled, a card bound earlier",
       {u"un5", u"cn"},
       u"",
       u"",
       u"demo",
       u"1000000001",
       {"check 305", "bind", "check 305", "play http://live/305"},
       u"demo",
       u"1000000001"},
      {"card bound, package still missing",
       {u"un5", u"un5"},
       u"",
       u"1000000001",
       u"demo",
       u"",
       {"check 305", "bind", "check 305", kNotRegistered},
       u"demo",
       u"1000000001"},
      {"card bound, then refused silently",
       {u"un4", u"un4"},
       u"",
       u"1000000001",
       u"demo",
       u"",
       {"check 305", "bind", "check 305"},
       u"demo",
       u"1000000001"},
  };
  // Tokens script the answers. On the first check, cn plays for a logged-in user, un1 and un2 end
  // silently, and 0, an empty token, or cn with nobody logged in show the server error. un3 opens
  // the login dialog and un4 or un5 the binding dialog, each followed by one more check, except
  // after un4 with the binding cancelled and no earlier card. On that second check, un3, un4 or 0
  // end silently, while un5 shows the not-registered message.
  const ChannelEntry channel = Channel(u"305", u"영화 골드", u"1");
  for (const Case& c : cases) {
    SessionState session;
    session.user_name = c.user_before;
    session.card_number = c.card_before;
    const Outcome run = Dispatch(&channel, c.tokens, c.login_user, c.bind_card, session);
    EXPECT_EQ(run.events, c.events) << c.what;
    EXPECT_EQ(run.session.user_name, c.user_after) << c.what;
    EXPECT_EQ(run.session.card_number, c.card_after) << c.what;
    // Even paths that never play must leave the channel's stream address in the session.
    EXPECT_EQ(run.session.stream_address, channel.stream_address) << c.what;
  }
}

}  // namespace
}  // namespace zeva::testing
