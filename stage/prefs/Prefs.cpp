/*
 * Keeps typed key-value pairs in an SQLite table with a full copy in memory. Opening a store
 * checks the file and loads every row into the cache; from then on reads use the cache alone. A
 * write goes to the database first and reaches the cache only if that succeeded, so the two agree
 * after a failure. Each store's mutex guards its connection, prepared statements and cache, while
 * a separate one guards the shared instance, which is opened on first use and replaced by an empty
 * or in-memory store when the file cannot be opened.
 */
#include "stage/prefs/Prefs.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <system_error>

#include "stage/log/Log.h"
#include "stage/paths/Paths.h"

namespace Stage {
namespace {

// These numbers are written to the kind column, so changing one would misread rows already on
// disk.
enum Kind : int { kString = 0, kInt = 1, kFloat = 2 };

// Resets the statement and its bindings however the step ended.
struct StatementUse {
  sqlite3_stmt* statement;
  ~StatementUse() {
    // SQLite refuses new bindings on a statement that was stepped but not reset, so the next use
    // depends on this.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
};

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive and
// unchanged until the statement has been stepped.
int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::mutex sharedMutex;
std::unique_ptr<Prefs> shared;

// Local time to the second: 8 digits, a dash and 6 digits, which makes 15 characters plus the
// terminator.
std::string Timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

// The v2 close waits for outstanding statements to be finalized, so the connection may be released
// before them.
void Prefs::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void Prefs::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// Throws PrefsError if any step fails, so a constructed store is checked and loaded. A bare name
// such as ":memory:" has no parent path and skips the folder step.
Prefs::Prefs(const std::filesystem::path& file) : path_(file) {
  if (path_.has_parent_path()) {
    std::error_code error;
    std::filesystem::create_directories(path_.parent_path(), error);
    if (error) throw PrefsError(Describe("cannot create its folder: " + error.message()));
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand back a handle even when opening fails; owning it before the check gets it
  // closed when the throw unwinds.
  db_.reset(raw);
  if (rc != SQLITE_OK) throw PrefsError(Describe(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
  // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_.get(), 2000);
  // The first statement that reads the file tells a damaged or foreign file.
  Execute("PRAGMA journal_mode=WAL");
  // With the write-ahead log, FULL syncs the log at each commit, so a stored value survives a
  // power cut.
  Execute("PRAGMA synchronous=FULL");
  {
    // A sound file yields the single row "ok"; otherwise the first row describes a problem and
    // goes into the error. The block finalizes the check before the table is created.
    const Statement check = Prepare("PRAGMA quick_check");
    const int step = sqlite3_step(check.get());
    const auto* verdict = step == SQLITE_ROW ? sqlite3_column_text(check.get(), 0) : nullptr;
    if (verdict == nullptr || std::string_view(reinterpret_cast<const char*>(verdict)) != "ok") {
      throw PrefsError(Describe(verdict != nullptr ? std::string("damaged: ") + reinterpret_cast<const char*>(verdict)
                                                   : std::string(sqlite3_errmsg(db_.get()))));
    }
  }
  // Must precede the prepared statements, which are compiled against this table. The value column
  // has no declared type, so it holds integers, reals and text as bound.
  Execute("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)");
  upsert_ = Prepare(
      "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  deleteOne_ = Prepare("DELETE FROM prefs WHERE key = ?1");
  deleteAll_ = Prepare("DELETE FROM prefs");
  LoadAll();
}

Prefs::~Prefs() = default;

std::string Prefs::Describe(std::string_view what) const {
  return "preference store " + path_.string() + ": " + std::string(what);
}

void Prefs::Execute(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is SQLite's allocation: it is copied, then freed before the throw.
    std::string text = message != nullptr ? message : sqlite3_errmsg(db_.get());
    sqlite3_free(message);
    throw PrefsError(Describe(text));
  }
}

Prefs::Statement Prefs::Prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    throw PrefsError(Describe(sqlite3_errmsg(db_.get())));
  }
  return Statement(statement);
}

void Prefs::LoadAll() {
  const Statement select = Prepare("SELECT key, kind, value FROM prefs");
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    // The byte count, taken after the text is fetched, keeps any embedded zero bytes that a plain
    // C string would cut off.
    std::string key(keyText != nullptr ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 0)));
    switch (sqlite3_column_int(select.get(), 1)) {
      case kInt: cache_[std::move(key)] = sqlite3_column_int(select.get(), 2); break;
      case kFloat: cache_[std::move(key)] = static_cast<float>(sqlite3_column_double(select.get(), 2)); break;
      // A kind other than int or float is read as a string.
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 2));
        cache_[std::move(key)] =
            std::string(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 2)));
      }
    }
  }
  // The loop also ends on a read error; throwing then prevents a partly filled cache from passing
  // for the whole store.
  if (step != SQLITE_DONE) throw PrefsError(Describe(sqlite3_errmsg(db_.get())));
}

bool Prefs::Store(std::string_view key, Value value) {
  const std::scoped_lock lock(mutex_);
  sqlite3_stmt* statement = upsert_.get();
  // Declared after the lock, so the statement is reset while the mutex is still held.
  const StatementUse use{statement};
  BindText(statement, 1, key);
  if (const auto* text = std::get_if<std::string>(&value)) {
    sqlite3_bind_int(statement, 2, kString);
    BindText(statement, 3, *text);
  } else if (const auto* number = std::get_if<int>(&value)) {
    sqlite3_bind_int(statement, 2, kInt);
    sqlite3_bind_int(statement, 3, *number);
  } else {
    sqlite3_bind_int(statement, 2, kFloat);
    sqlite3_bind_double(statement, 3, static_cast<double>(std::get<float>(value)));
  }
  if (sqlite3_step(statement) != SQLITE_DONE) {
    Log::Error(Describe("cannot store \"" + std::string(key) + "\": " + sqlite3_errmsg(db_.get())));
    return false;
  }
  // Reached only once the row is written; a failed write leaves the old cached value in place.
  if (auto it = cache_.find(key); it != cache_.end()) {
    it->second = std::move(value);
  } else {
    cache_.emplace(std::string(key), std::move(value));
  }
  return true;
}

bool Prefs::SetString(std::string_view key, std::string_view value) { return Store(key, std::string(value)); }
bool Prefs::SetInt(std::string_view key, int value) { return Store(key, value); }
bool Prefs::SetFloat(std::string_view key, float value) { return Store(key, value); }

// There is no conversion between kinds: after SetInt("volume", 3), GetFloat("volume", 0.5f)
// returns 0.5. The result is a copy, so it stays valid after the lock is released.
template <class T>
T Prefs::Get(std::string_view key, T defaultValue) const {
  const std::scoped_lock lock(mutex_);
  const auto it = cache_.find(key);
  if (it == cache_.end()) return defaultValue;
  const auto* value = std::get_if<T>(&it->second);
  return value != nullptr ? *value : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
  return Get<std::string>(key, std::string(defaultValue));
}
int Prefs::GetInt(std::string_view key, int defaultValue) const { return Get<int>(key, defaultValue); }
float Prefs::GetFloat(std::string_view key, float defaultValue) const { return Get<float>(key, defaultValue); }

bool Prefs::HasKey(std::string_view key) const {
  const std::scoped_lock lock(mutex_);
  return cache_.find(key) != cache_.end();
}

// Deleting an absent key matches no row, which still counts as success.
bool Prefs::DeleteKey(std::string_view key) {
  const std::scoped_lock lock(mutex_);
  sqlite3_stmt* statement = deleteOne_.get();
  const StatementUse use{statement};
  BindText(statement, 1, key);
  if (sqlite3_step(statement) != SQLITE_DONE) {
    Log::Error(Describe("cannot delete \"" + std::string(key) + "\": " + sqlite3_errmsg(db_.get())));
    return false;
  }
  if (auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
  return true;
}

bool Prefs::DeleteAll() {
  const std::scoped_lock lock(mutex_);
  const StatementUse use{deleteAll_.get()};
  if (sqlite3_step(deleteAll_.get()) != SQLITE_DONE) {
    Log::Error(Describe(std::string("cannot delete all keys: ") + sqlite3_errmsg(db_.get())));
    return false;
  }
  cache_.clear();
  return true;
}

// Earlier writes are already committed; this moves them from the write-ahead log into the main
// file and empties the log. It can fail while another connection is using the store.
bool Prefs::Save() {
  const std::scoped_lock lock(mutex_);
  if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
    Log::Error(Describe(std::string("cannot save: ") + sqlite3_errmsg(db_.get())));
    return false;
  }
  return true;
}

Prefs& Prefs::Shared() {
  // Held during opening too, so two first callers cannot create two stores.
  const std::scoped_lock lock(sharedMutex);
  if (shared) return *shared;
  const auto file = Paths::Current().dataDir / FILE_NAME;
  try {
    shared = std::make_unique<Prefs>(file);
    return *shared;
  } catch (const PrefsError& error) {
    // The failed constructor has already closed its connection, so the file can be renamed.
    auto aside = file;
    aside += ".damaged-" + Timestamp();
    std::error_code moveError;
    std::filesystem::rename(file, aside, moveError);
    // Also covers a folder that could not be created, where there is no file to rename.
    if (moveError) {
      Log::Error(std::string(error.what()) + "; it could not be moved aside (" + moveError.message() +
                 "), so preferences are kept in memory only for this run");
      shared = std::make_unique<Prefs>(":memory:");
      return *shared;
    }
    // The write-ahead files belong to the damaged store.
    for (const char* suffix : {"-wal", "-shm"}) {
      // Left behind, these would lie where SQLite looks for the new store's log; matching suffixes
      // keep them paired with the moved file.
      auto from = file;
      from += suffix;
      auto to = aside;
      to += suffix;
      std::error_code ignored;
      if (std::filesystem::exists(from, ignored)) std::filesystem::rename(from, to, ignored);
    }
    Log::Error(std::string(error.what()) + "; kept it as " + aside.string() + " and started an empty store");
    // A second failure is not caught here and reaches the caller.
    shared = std::make_unique<Prefs>(file);
    return *shared;
  }
}

// References obtained from Shared() dangle after this; the next Shared() call opens the file and
// loads it again.
void Prefs::CloseShared() {
  const std::scoped_lock lock(sharedMutex);
  shared.reset();
}

}  // namespace Stage
