#include "engine/settings.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "engine/application.h"
#include "engine/log.h"

namespace engine::Settings {
namespace {

// One connection for the process, opened on first use in the data folder.
class Store {
 public:
  Store() {
    path_ = Application::dataFolder() + "/settings.db";
    if (!Open() || !Healthy()) {
      Close();
      SetAside();
      if (!Open() || !Healthy()) {
        log::Error("Settings store unavailable; settings are kept in memory for this run");
        Close();
        sqlite3_open(":memory:", &db_);
        CreateTable();
      }
    }
  }

  sqlite3* db() const { return db_; }

 private:
  bool Open() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, 2000);
    return CreateTable();
  }
  bool CreateTable() {
    return sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  bool Healthy() {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    return ok;
  }
  void Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }
  void SetAside() {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path_ + ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
    log::Error("Settings store " + path_ + " is damaged; it was set aside as " + aside + " and a fresh store is used");
  }

  std::string path_;
  sqlite3* db_ = nullptr;
};

sqlite3* Db() {
  static auto* store = new Store;
  return store->db();
}

// A prepared statement with bound parameters, finalised on scope exit.
class Statement {
 public:
  explicit Statement(const char* sql) { sqlite3_prepare_v2(Db(), sql, -1, &st_, nullptr); }
  ~Statement() { sqlite3_finalize(st_); }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(int i, int v) {
    sqlite3_bind_int(st_, i, v);
    return *this;
  }
  Statement& Bind(int i, double v) {
    sqlite3_bind_double(st_, i, v);
    return *this;
  }
  bool Row() { return st_ && sqlite3_step(st_) == SQLITE_ROW; }
  void Run() {
    if (!st_ || sqlite3_step(st_) != SQLITE_DONE) log::Error(std::string("Settings store write failed: ") + sqlite3_errmsg(Db()));
  }
  int Type() const { return sqlite3_column_type(st_, 0); }
  int Int() const { return sqlite3_column_int(st_, 0); }
  double Real() const { return sqlite3_column_double(st_, 0); }
  std::string Text() const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st_, 0));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, 0))) : std::string();
  }

 private:
  sqlite3_stmt* st_ = nullptr;
};

constexpr const char* kSelect = "SELECT value FROM settings WHERE key = ?1";
constexpr const char* kUpsert = "INSERT INTO settings(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

}  // namespace

// A value of another kind than asked for reads as the fallback: callers give the fallback they can
// live with, and a stored value of another kind is no more usable to them than none.
int GetInt(const std::string& key, int fallback) {
  Statement s(kSelect);
  s.Bind(1, key);
  return s.Row() && s.Type() == SQLITE_INTEGER ? s.Int() : fallback;
}
float GetFloat(const std::string& key, float fallback) {
  Statement s(kSelect);
  s.Bind(1, key);
  return s.Row() && s.Type() == SQLITE_FLOAT ? static_cast<float>(s.Real()) : fallback;
}
std::string GetString(const std::string& key, const std::string& fallback) {
  Statement s(kSelect);
  s.Bind(1, key);
  return s.Row() && s.Type() == SQLITE_TEXT ? s.Text() : fallback;
}
void SetInt(const std::string& key, int value) { Statement(kUpsert).Bind(1, key).Bind(2, value).Run(); }
void SetFloat(const std::string& key, float value) { Statement(kUpsert).Bind(1, key).Bind(2, static_cast<double>(value)).Run(); }
void SetString(const std::string& key, const std::string& value) { Statement(kUpsert).Bind(1, key).Bind(2, value).Run(); }
bool HasKey(const std::string& key) {
  Statement s(kSelect);
  s.Bind(1, key);
  return s.Row();
}
void DeleteKey(const std::string& key) { Statement("DELETE FROM settings WHERE key = ?1").Bind(1, key).Run(); }

}  // namespace engine::Settings
