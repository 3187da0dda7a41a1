// The login request of the login dialog and what its answer means for the
// dialog: the verdict, the status line and where the keyboard focus goes.
#pragma once

#include <optional>

#include "base/http_get.h"
#include "base/text.h"
#include "client/session_state.h"

namespace zeva {

inline constexpr char16_t kLoginNoUserText[] = u"계정번호를 입력한 후 다시 로그인 하세요 ";
inline constexpr char16_t kLoginNoPasswordText[] = u"비밀번호를 입력한 후 다시 로그인 하세요 ";
inline constexpr char16_t kLoginNotOpenedText[] = u"로그인 실패 ";
inline constexpr char16_t kLoginRefusedText[] = u"아이디 혹은 비밀번호 오류 ";
inline constexpr char16_t kLoginSystemErrorText[] = u"시스템 오류";

enum class LoginFocus { kUnchanged, kUserName, kPassword };

struct LoginOutcome {
  bool accepted = false;
  std::optional<Text> status;  // nothing: the status line keeps what it showed
  LoginFocus focus = LoginFocus::kUnchanged;
};

// Sends login.action for the session with the trimmed user name and the
// password as typed (both inserted as they are), unless one of them is
// empty. `user_name` must already be trimmed.
LoginOutcome RequestLogin(const SessionState& session, const HttpGetFactory& http,
                          TextView user_name, TextView password);

// The service's official web site, opened by both links of the login
// dialog: the page "/web/site.html" on the host of the server address
// ("http://host:port/tv" gives "http://host:port/web/site.html"). Empty for
// an empty or unusable address.
Text OfficialSiteAddress(TextView server_address);

// Username (as given) and Pwd (enciphered) in "config.ini".
void RememberLogin(TextView program_directory, TextView user_name, TextView password);

}  // namespace zeva
