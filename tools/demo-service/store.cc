/*
 * Keeps the demo service's state in one SQLite file and answers each query the request rules need
 * through short prepared statements. Open, Reseed and every query method take mutex_, so calls
 * from several threads run one at a time on the single connection; Recreate and Seed run under the
 * lock their caller already holds. The queries use the db_ that Open sets, so Open comes first. A
 * failing statement throws through Statement instead of returning a code, and the seed runs as one
 * transaction, so a half-built file is removed rather than kept.
 */
#include "tools/demo-service/store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>
#include <stdexcept>

namespace zeva::demo {
namespace {

// One prepared statement; steps, binds and reads with the errors turned into
// exceptions, which the request handlers turn into a 500 answer.
class Statement {
 public:
  // A length of -1 makes SQLite read the SQL up to its terminating NUL; a prepare error, such as a
  // missing table or column, throws before any step.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so temporaries such as the string
    // NowUtc returns can be bound directly; the explicit length keeps embedded NUL bytes.
    sqlite3_bind_text(stmt_, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
  }
  // True while there is a row.
  bool Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  bool IsNull(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  std::string Column(int column) {
    const auto* text = sqlite3_column_text(stmt_, column);
    // A NULL column gives a null pointer and reads as an empty string here; IsNull tells the two
    // apart where it matters.
    return text ? std::string(reinterpret_cast<const char*>(text),
                              size_t(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  int IntColumn(int column) { return sqlite3_column_int(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string NowUtc() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  // gmtime_r fills the caller's tm, so concurrent calls share no static result.
  gmtime_r(&t, &tm);
  char buffer[32];
  // Whole seconds in UTC with a trailing Z make 20 characters, which the 32-byte buffer holds with
  // its terminator.
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

std::string NewUuid() {
  // One engine, seeded once from random_device, serves every Store; the mutex keeps two threads
  // from stepping it at once.
  static std::mutex mutex;
  static std::mt19937_64 engine{std::random_device{}()};
  std::lock_guard lock(mutex);
  char buffer[33];
  // Two 64-bit draws printed as 16 zero-padded lower-case hex digits each give a 32-character id;
  // the 33rd byte holds the terminator.
  std::snprintf(buffer, sizeof buffer, "%016llx%016llx", static_cast<unsigned long long>(engine()),
                static_cast<unsigned long long>(engine()));
  return buffer;
}

}  // namespace

Store::~Store() {
  if (db_) sqlite3_close(db_);
}

bool Store::Open(const std::filesystem::path& dir, const std::string& seed_sql,
                 std::string* error) {
  // The lock stays held through Seed and Recreate, which rely on it.
  std::lock_guard lock(mutex_);
  seed_sql_ = seed_sql;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  path_ = dir / "demo.sqlite";
  // Checked before sqlite3_open_v2, which creates the file, so a new file is told apart from an
  // existing one.
  const bool fresh = !std::filesystem::exists(path_, ec);
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = "cannot open " + path_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory");
    return false;
  }
  // Waits up to 5000 ms on a lock held by another connection instead of failing with SQLITE_BUSY
  // at once.
  sqlite3_busy_timeout(db_, 5000);
  if (fresh) return Seed(error);
  // A database seeded by an older program lacks what this one reads (the
  // channels' stream column came later): it starts over from this seed.
  sqlite3_stmt* probe = nullptr;
  // Preparing this select fails when the table or its stream column is missing; no row is read.
  const bool current =
      sqlite3_prepare_v2(db_, "SELECT stream FROM channel", -1, &probe, nullptr) == SQLITE_OK;
  sqlite3_finalize(probe);
  return current ? true : Recreate(error);
}

bool Store::Recreate(std::string* error) {
  // The connection is closed before the file is removed, then a new empty file is opened and
  // seeded.
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = "cannot open " + path_.string();
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  return Seed(error);
}

bool Store::Seed(std::string* error) {
  char* message = nullptr;
  // All or nothing: a seed that fails half-way must not leave a database that
  // the next start takes for a seeded one.
  const std::string script = "BEGIN;\n" + seed_sql_ + "\nCOMMIT;";
  // sqlite3_exec runs the script's statements in order and stops at the first error, leaving an
  // SQLite-allocated message that is freed right after.
  if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    *error = std::string("seeding the database failed: ") + (message ? message : "?");
    sqlite3_free(message);
    // ROLLBACK undoes the open transaction; closing and removing the file lets the next Open see
    // it as fresh and seed again.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    return false;
  }
  return true;
}

bool Store::Reseed(std::string* error) {
  // Reseed takes the lock itself because Recreate expects it held.
  std::lock_guard lock(mutex_);
  return Recreate(error);
}

std::string Store::OpenSession(const std::optional<std::string>& account) {
  std::lock_guard lock(mutex_);
  const std::string uuid = NewUuid(), now = NowUtc();
  // ?3 appears twice, so the row's third and fourth columns get the same timestamp; the positional
  // insert fills exactly four columns.
  Statement insert(db_, "INSERT INTO session VALUES (?1, ?2, ?3, ?3)");
  insert.Bind(1, uuid).Bind(3, now);
  if (account) {
    insert.Bind(2, *account);
  } else {
    // A NULL account marks an anonymous session, which FindSession reads back as a session without
    // account.
    insert.BindNull(2);
  }
  insert.Step();
  return uuid;
}

std::optional<StoredSession> Store::FindSession(const std::string& uuid) {
  std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT account FROM session WHERE uuid = ?1");
  query.Bind(1, uuid);
  // An unknown uuid gives nullopt; a known one with a NULL account gives a session whose account
  // is empty.
  if (!query.Step()) return std::nullopt;
  StoredSession session;
  if (!query.IsNull(0)) session.account = query.Column(0);
  return session;
}

void Store::AttachAccount(const std::string& uuid, const std::string& account) {
  std::lock_guard lock(mutex_);
  // An unknown uuid matches no row and changes nothing; a match also refreshes last_seen.
  Statement update(db_, "UPDATE session SET account = ?2, last_seen = ?3 WHERE uuid = ?1");
  update.Bind(1, uuid).Bind(2, account).Bind(3, NowUtc()).Step();
}

void Store::TouchSession(const std::string& uuid) {
  std::lock_guard lock(mutex_);
  Statement update(db_, "UPDATE session SET last_seen = ?2 WHERE uuid = ?1");
  update.Bind(1, uuid).Bind(2, NowUtc()).Step();
}

bool Store::CheckPassword(const std::string& account, const std::string& password) {
  std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT 1 FROM account WHERE name = ?1 AND password = ?2");
  // True when a row with exactly this name and password exists, compared as plain text.
  return query.Bind(1, account).Bind(2, password).Step();
}

CardState Store::Card(const std::string& number, const std::string& password,
                      const std::string& account) {
  std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT password, account FROM card WHERE number = ?1");
  query.Bind(1, number);
  // Checks run in this order, so a wrong password is reported even for a card bound elsewhere, and
  // the binding is only revealed with the right password: a free card with its right password
  // gives kFree.
  if (!query.Step()) return CardState::kUnknown;
  if (query.Column(0) != password) return CardState::kWrongPassword;
  if (query.IsNull(1)) return CardState::kFree;
  return query.Column(1) == account ? CardState::kBoundToThisAccount : CardState::kBoundToOther;
}

void Store::BindCard(const std::string& number, const std::string& account) {
  std::lock_guard lock(mutex_);
  // The condition keeps two sessions racing for one card from both winning.
  Statement update(db_, "UPDATE card SET account = ?2 WHERE number = ?1 AND account IS NULL");
  // A card that already has an account is left untouched without error; the caller re-reads the
  // card to learn whether this account got it.
  update.Bind(1, number).Bind(2, account).Step();
}

bool Store::HasAnyCard(const std::string& account) {
  std::lock_guard lock(mutex_);
  // True if any card at all is bound to the account, whatever its package.
  Statement query(db_, "SELECT 1 FROM card WHERE account = ?1");
  return query.Bind(1, account).Step();
}

bool Store::PackagesHold(const std::string& account, const std::string& channel_id) {
  std::lock_guard lock(mutex_);
  // One row is enough: any card of the account whose package lists the channel.
  Statement query(db_,
                  "SELECT 1 FROM card JOIN package_channel USING (package_id)"
                  " WHERE card.account = ?1 AND package_channel.channel_id = ?2");
  return query.Bind(1, account).Bind(2, channel_id).Step();
}

std::optional<StoredChannel> Store::FindChannel(const std::string& id) {
  std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT id, name, vip, colour, stream FROM channel WHERE id = ?1");
  query.Bind(1, id);
  if (!query.Step()) return std::nullopt;
  // vip is stored as an integer and any nonzero value counts; NULL text columns become empty
  // strings.
  return StoredChannel{query.Column(0), query.Column(1), query.IntColumn(2) != 0, query.Column(3),
                       query.Column(4)};
}

std::vector<StoredGroup> Store::Catalogue() {
  std::lock_guard lock(mutex_);
  std::vector<StoredGroup> groups;
  // ids[i] holds the database id of groups[i]; the two vectors grow together.
  std::vector<int> ids;
  {
    // Groups come in id order, including groups with no channels.
    Statement query(db_, "SELECT id, name FROM channel_group ORDER BY id");
    while (query.Step()) {
      ids.push_back(query.IntColumn(0));
      groups.push_back({query.Column(1), {}});
    }
  }
  Statement query(db_,
                  "SELECT group_id, id, name, vip, colour, stream FROM channel"
                  " ORDER BY group_id, position, id");
  while (query.Step()) {
    const int group_id = query.IntColumn(0);
    // Each channel goes to the group with the same id by a linear scan; a channel whose group_id
    // names no group is left out, and within a group channels keep position, then id order.
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == group_id) {
        groups[i].channels.push_back({query.Column(1), query.Column(2), query.IntColumn(3) != 0,
                                      query.Column(4), query.Column(5)});
      }
    }
  }
  return groups;
}

void Store::RecordUsageReport(const std::string& query) {
  std::lock_guard lock(mutex_);
  Statement insert(db_, "INSERT INTO usage_report (time, query) VALUES (?1, ?2)");
  insert.Bind(1, NowUtc()).Bind(2, query).Step();
}

std::string Store::Setting(const std::string& key) {
  std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT value FROM setting WHERE key = ?1");
  // A missing key or a NULL value both give an empty string.
  return query.Bind(1, key).Step() ? query.Column(0) : std::string();
}

void Store::SetSetting(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  // A row whose key conflicts under the table's unique constraint is replaced; otherwise a new row
  // is added.
  Statement upsert(db_, "INSERT OR REPLACE INTO setting VALUES (?1, ?2)");
  upsert.Bind(1, key).Bind(2, value).Step();
}

}  // namespace zeva::demo
