#include "tools/demo-service/rules.h"

namespace zeva::demo {
namespace {

std::string Param(const Params& params, const std::string& key) {
  const auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

bool IsLowerHex(const std::string& text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::string ResultBody(int result) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response><Result>" + std::to_string(result) +
         "</Result></Response>\n";
}

bool IsWellFormedAck(const std::string& ack) {
  if (ack.size() != 28 || !IsLowerHex(ack) || ack.compare(8, 4, "0001") != 0) return false;
  const unsigned long long r = std::stoull(ack.substr(0, 8), nullptr, 16);
  const unsigned long long next = std::stoull(ack.substr(12), nullptr, 16);
  return r <= 254 && next == r + 1;
}

// Result 2: the acknowledgement is not one our client makes. Result 3: a
// client of another kind (type other than 3). A user name with its password
// opens the session logged in; the client itself always authorizes anonymously
// (it keeps no password), so a name without the right password is ignored.
Answer Authorize(Store& store, const Params& params) {
  if (!IsWellFormedAck(Param(params, "ack"))) return {200, ResultBody(2)};
  if (Param(params, "type") != "3") return {200, ResultBody(3)};
  const std::string user = Param(params, "um"), password = Param(params, "pwd");
  std::optional<std::string> account;
  if (!user.empty() && store.CheckPassword(user, password)) account = user;
  const std::string uuid = store.OpenSession(account);
  return {200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response><Uuid>" + uuid +
                   "</Uuid><Result>1</Result></Response>\n"};
}

// An unknown session gets an answer that carries neither of the client's two
// markers: the login dialog then shows its generic error.
Answer Login(Store& store, const Params& params) {
  const std::string uuid = Param(params, "uuid");
  if (!store.FindSession(uuid)) return {200, ResultBody(-1)};
  const std::string user = Param(params, "um");
  if (user.empty() || !store.CheckPassword(user, Param(params, "pwd"))) {
    return {200, ResultBody(-4)};
  }
  store.AttachAccount(uuid, user);
  return {200, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response><Result>1</Result><Account>" +
                   user + "</Account></Response>\n"};
}

Answer BindCard(Store& store, const Params& params) {
  const std::string uuid = Param(params, "uuid");
  const auto session = store.FindSession(uuid);
  if (!session) return {200, ResultBody(-1)};
  if (!session->account) return {200, ResultBody(-4)};
  const std::string number = Param(params, "cardid");
  switch (store.Card(number, Param(params, "cardpwd"), *session->account)) {
    case CardState::kUnknown:
    case CardState::kWrongPassword:
      return {200, ResultBody(-5)};
    case CardState::kBoundToOther:
      return {200, ResultBody(-6)};
    case CardState::kFree:
      store.BindCard(number, *session->account);
      // Another session may have taken the card between the two steps.
      if (store.Card(number, Param(params, "cardpwd"), *session->account) !=
          CardState::kBoundToThisAccount) {
        return {200, ResultBody(-6)};
      }
      return {200, ResultBody(1)};
    case CardState::kBoundToThisAccount:
      return {200, ResultBody(1)};
  }
  return {200, ResultBody(-6)};
}

// Free channels may be watched by every known session; paid ones need a
// logged-in account holding a package with the channel.
Answer CheckChannel(Store& store, const Params& params) {
  const std::string uuid = Param(params, "uuid");
  const auto session = store.FindSession(uuid);
  if (!session) return {200, ResultBody(-1)};
  const auto channel = store.FindChannel(Param(params, "id"));
  if (!channel) return {200, ResultBody(-2)};
  if (!channel->vip) return {200, ResultBody(1)};
  if (!session->account) return {200, ResultBody(-3)};
  if (!store.HasAnyCard(*session->account)) return {200, ResultBody(-4)};
  if (!store.PackagesHold(*session->account, channel->id)) return {200, ResultBody(-5)};
  return {200, ResultBody(1)};
}

Answer Pulse(Store& store, const Params& params) {
  const std::string uuid = Param(params, "uuid");
  if (!store.FindSession(uuid)) return {200, ResultBody(-1)};
  store.TouchSession(uuid);
  return {200, ResultBody(1)};
}

Answer UsageReport(Store& store, const std::string& raw_query) {
  store.RecordUsageReport(raw_query);
  return {200, ResultBody(1)};
}

// The client reads this answer in one chunk of 32 bytes: nothing may come
// before or after the element.
Answer AnnouncedVersion(Store& store) {
  return {200, "<Version>" + store.Setting("announced_version") + "</Version>", "text/plain"};
}

}  // namespace zeva::demo
