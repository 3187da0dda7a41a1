// The binding request of the card binding dialog and what each answer asks
// of the dialog.
#pragma once

#include <optional>
#include <vector>

#include "base/http_get.h"
#include "base/text.h"
#include "client/session_state.h"

namespace zeva {

inline constexpr char16_t kBindNoCardText[] = u"请输入卡号后再绑定";
inline constexpr char16_t kBindNoPasswordText[] = u"请输入密码后再绑定";
inline constexpr char16_t kBindWrongCardText[] = u"卡号或者密码错误";
inline constexpr char16_t kBindSystemErrorText[] = u"系统错误";
inline constexpr char16_t kBindUnknownSessionText[] = u"UUID错误！";
inline constexpr char16_t kBindNotLoggedInText[] = u"还未登录！";
inline constexpr char16_t kBindMessageCaption[] = u"ZEVA 提示 ";

// One reaction of the dialog, in the order the answer's chunks asked for them.
struct BindReaction {
  enum Kind { kStatus, kMessage } kind;
  Text text;
};

struct BindOutcome {
  bool bound = false;                   // end the dialog with OK
  std::vector<BindReaction> reactions;  // status texts and message boxes
};

// Sends bind.action for the session with the trimmed card number and the
// password as typed, unless one of them is empty. Every chunk of the answer
// is read; each one's first marker adds its reaction.
BindOutcome RequestCardBinding(const SessionState& session, const HttpGetFactory& http,
                               TextView card_number, TextView card_password);

}  // namespace zeva
