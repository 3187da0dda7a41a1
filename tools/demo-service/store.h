// The service's state in one SQLite file: channels, packages, accounts, cards
// and sessions. Every method is safe to call from the server's threads.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace zeva::demo {

struct StoredChannel {
  std::string id;
  std::string name;
  bool vip = false;
  std::string colour;  // #rrggbb
  std::string stream;  // how the catalogue offers it: "mjpg", "m3u8" or "ts" (its address's end)

  // Where this service serves the channel in that form: "/live/ID.<stream>".
  std::string LivePath() const { return "/live/" + id + "." + stream; }
};

struct StoredGroup {
  std::string name;
  std::vector<StoredChannel> channels;
};

// A session as the rules need it: known or not, and who logged in.
struct StoredSession {
  std::optional<std::string> account;
};

// How a card stands towards an account that wants to bind it.
enum class CardState { kUnknown, kWrongPassword, kFree, kBoundToThisAccount, kBoundToOther };

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens DIR/demo.sqlite, creating and seeding it from `seed_sql` when the
  // file does not exist yet. False with a reason when that fails.
  bool Open(const std::filesystem::path& dir, const std::string& seed_sql, std::string* error);
  // Throws the database away and seeds it again.
  bool Reseed(std::string* error);

  std::string OpenSession(const std::optional<std::string>& account);
  std::optional<StoredSession> FindSession(const std::string& uuid);
  void AttachAccount(const std::string& uuid, const std::string& account);
  void TouchSession(const std::string& uuid);

  bool CheckPassword(const std::string& account, const std::string& password);

  CardState Card(const std::string& number, const std::string& password,
                 const std::string& account);
  void BindCard(const std::string& number, const std::string& account);
  bool HasAnyCard(const std::string& account);
  bool PackagesHold(const std::string& account, const std::string& channel_id);

  std::optional<StoredChannel> FindChannel(const std::string& id);
  std::vector<StoredGroup> Catalogue();

  void RecordUsageReport(const std::string& query);

  std::string Setting(const std::string& key);
  void SetSetting(const std::string& key, const std::string& value);

 private:
  bool Seed(std::string* error);
  // Removes the file and seeds a new one; the caller holds mutex_.
  bool Recreate(std::string* error);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::filesystem::path path_;
  std::string seed_sql_;
};

}  // namespace zeva::demo
