// What happens when the user chooses a channel in the tree: a free channel
// plays at once; a paid one is checked with the service first, which may ask
// for a login or a card binding on the way.
//
// The chosen channel is the catalogue record the tree item links to, not its
// label: a label may be shortened with ".." and a free channel's own name may
// end in "VIP", and neither must decide what is played or how.
#pragma once

#include <functional>

#include "base/text.h"
#include "client/channel_catalogue.h"
#include "client/session_state.h"

namespace zeva {

// The windows the dispatch works through.
class PlayDispatchUi {
 public:
  virtual ~PlayDispatchUi() = default;
  // Runs the login dialog; true with the trimmed user name when it ended with OK.
  virtual bool RunLoginDialog(Text* user_name) = 0;
  // Runs the card binding dialog; true with the card number when it ended with OK.
  virtual bool RunBindCardDialog(Text* card_number) = 0;
  // A message box with an OK button; an empty caption is the application's name.
  virtual void ShowMessage(TextView text, TextView caption) = 0;
  // Tells the player to play the session's stream address (it does so later).
  virtual void StartPlayer() = 0;
};

// The access check for a channel id: one of the tokens of channel_access.h.
using AccessCheck = std::function<Text(TextView channel_id)>;

inline constexpr char16_t kServerErrorText[] = u"서버 접속 오류! ";
inline constexpr char16_t kServerErrorCaption[] = u"ZEVA  알림글";
inline constexpr char16_t kNotRegisteredText[] =
    u"이 상품은 아직 등록되지 않았습니다. 카드번호를 입력해 등록하세요. ";

// True when the channel is free to watch: its vip field is exactly "0".
bool IsFreeChannel(const ChannelEntry& channel);

// Plays, or checks and then plays, `chosen` (nothing for an item without a
// channel, such as a group). Writes the session's stream address, user name
// and bound card number as the steps succeed.
void DispatchPlayRequest(const ChannelEntry* chosen, SessionState& session,
                         const AccessCheck& check, PlayDispatchUi& ui);

}  // namespace zeva
