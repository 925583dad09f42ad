#pragma once
// The preference store: string, integer and float values by key, in an SQLite file in the
// writable data folder. Every write is committed (and synced) before it returns, so values
// survive a crash as well as a restart; reads come from memory.
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace Stage {

// The store cannot be opened or read: not a database, damaged, or not accessible.
class PrefsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Prefs {
 public:
  static constexpr std::string_view FILE_NAME = "prefs.sqlite";

  // Opens (or creates) the store in `file`. Throws PrefsError naming the file and the cause.
  explicit Prefs(const std::filesystem::path& file);
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Setters return false (and write an error line to the engine log) when the value could
  // not be stored; the previous value is kept then.
  bool SetString(std::string_view key, std::string_view value);
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);

  // The stored value, or `defaultValue` when the key is missing or holds another kind.
  [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
  [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;

  [[nodiscard]] bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  // Writes are durable already; this folds the write-ahead log back into the main file.
  bool Save();

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // The store the engine uses: FILE_NAME in the writable data folder, opened on first use.
  // A damaged file is moved aside (kept, with an error line naming both files) and a new
  // store is started.
  static Prefs& Shared();
  // Closes the shared store; the next Shared() opens it again (restarts, tests).
  static void CloseShared();

 private:
  using Value = std::variant<std::string, int, float>;
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

  bool Store(std::string_view key, Value value);
  template <class T>
  [[nodiscard]] T Get(std::string_view key, T defaultValue) const;
  void Execute(const char* sql);
  void LoadAll();
  [[nodiscard]] std::string Describe(std::string_view what) const;

  struct DatabaseCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
  [[nodiscard]] Statement Prepare(const char* sql);

  std::filesystem::path path_;
  std::unique_ptr<sqlite3, DatabaseCloser> db_;
  Statement upsert_;
  Statement deleteOne_;
  Statement deleteAll_;
  mutable std::mutex mutex_;
  Cache cache_;
};

}  // namespace Stage
