/*
 * Validates the login fields, sends the login request and reads its answer chunk by chunk. It also
 * builds the official-site address and the remembered login entry.
 */
#include "client/login_request.h"

#include "client/config.h"
#include "client/service_request.h"
#include "client/text_cipher.h"

namespace zeva {

LoginOutcome RequestLogin(const SessionState& session, const HttpGetFactory& http,
                          TextView user_name, TextView password) {
  LoginOutcome outcome;
  // Empty fields are caught before any request is sent, and the focus is sent to the empty field.
  if (user_name.empty()) {
    outcome.status = kLoginNoUserText;
    outcome.focus = LoginFocus::kUserName;
    return outcome;
  }
  if (password.empty()) {
    outcome.status = kLoginNoPasswordText;
    outcome.focus = LoginFocus::kPassword;
    return outcome;
  }
  try {
    const Text url = session.server_address +
                     Format(u"/login.action?um=%s&pwd=%s", user_name, password) + u"&uuid=" +
                     session.session_id;
    CServiceRequest request(http);
    if (!request.Open(url)) {
      outcome.status = kLoginNotOpenedText;
      return outcome;
    }
    char buffer[1024];
    // Each chunk without the success marker overwrites the status, so the last chunk read decides
    // between refused and system error. A success marker in a later chunk still wins.
    while (const size_t n = request.ReadChunk(buffer, sizeof buffer)) {
      const Text text = ChunkToText(buffer, n);
      if (HasResult(text, u"<Result>1</Result>")) {
        request.Close();
        outcome.accepted = true;
        return outcome;
      }
      if (HasResult(text, u"<Result>-4</Result>")) {
        outcome.status = kLoginRefusedText;
        outcome.focus = LoginFocus::kPassword;
      } else {
        outcome.status = kLoginSystemErrorText;
      }
    }
    request.Close();
  } catch (...) {
    // The attempt ends here; what the chunks before the failure showed stays.
  }
  return outcome;
}

Text OfficialSiteAddress(TextView server_address) {
  const size_t scheme = server_address.find(u"://");
  if (scheme == TextView::npos || scheme == 0) return {};
  const size_t path = server_address.find(u'/', scheme + 3);
  const TextView origin = server_address.substr(0, path);
  if (origin.size() == scheme + 3) return {};
  return Text(origin) + u"/web/site.html";
}

void RememberLogin(TextView program_directory, TextView user_name, TextView password) {
  WriteConfigValue(program_directory, kConfigSection, u"Username", user_name, kConfigFile);
  WriteConfigValue(program_directory, kConfigSection, u"Pwd", EncipherText(password), kConfigFile);
}

}  // namespace zeva
