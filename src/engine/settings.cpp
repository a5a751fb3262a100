#include "engine/settings.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "engine/application.h"
#include "engine/log.h"

namespace engine::Settings {
namespace {

constexpr int kBusyWaitMilliseconds = 2000;

// What opening the file gave.
enum class Opened {
  Ready,        // read and write
  ReadOnly,     // readable, but another process holds the write lock or the file cannot be written
  Locked,       // not even readable: another process holds it exclusively
  Damaged,      // SQLite says it is corrupt or no database
  Unavailable,  // cannot be opened or created (a read-only folder, a full disk, an I/O error)
};

int Primary(int code) { return code & 0xff; }

Opened FromCode(int code) {
  switch (Primary(code)) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Opened::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return Opened::Damaged;
    default:
      return Opened::Unavailable;
  }
}

// One connection for the process, opened on first use in the data folder. The stored settings
// are the player's: only a file SQLite itself calls corrupt is set aside, and never one that is
// merely busy; whatever cannot be used is replaced by an in-memory store for this run, with the
// reason in the log.
class Store {
 public:
  Store() {
    path_ = Application::dataFolder() + "/settings.db";
    Opened opened = OpenFile();
    if (opened == Opened::Damaged) {
      const std::string damage = why_;
      std::string aside, error;
      if (!SetAside(aside, error)) {
        log::Error("Settings store " + path_ + " is damaged (" + damage + ") and could not be set aside (" + error +
                   "); settings are kept in memory for this run");
        UseMemory();
        return;
      }
      opened = OpenFile();
      log::Error("Settings store " + path_ + " is damaged (" + damage + "); it was set aside as " + aside +
                 (opened == Opened::Ready ? " and a fresh store is used" : ""));
    }
    switch (opened) {
      case Opened::Ready:
        return;
      case Opened::ReadOnly:
        if (CopyIntoMemory()) {
          log::Error("Settings store " + path_ + " cannot be written (" + why_ +
                     "); its settings are used for this run and changes are kept in memory only");
          return;
        }
        [[fallthrough]];
      case Opened::Locked:
        log::Error("Settings store " + path_ + " is locked by another process (" + why_ +
                   "); settings are kept in memory for this run and the stored ones are left as they are");
        break;
      case Opened::Damaged:
      case Opened::Unavailable:
        log::Error("Settings store " + path_ + " cannot be opened or created (" + why_ + "); settings are kept in memory for this run");
        break;
    }
    UseMemory();
  }

  sqlite3* db() const { return db_; }

 private:
  Opened OpenFile() {
    Close();
    int code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) return Fail(code);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyWaitMilliseconds);
    if (Opened check = Check(); check != Opened::Ready) return check;
    const bool fileReadOnly = sqlite3_db_readonly(db_, "main") == 1;
    if (!fileReadOnly) {
      // Taking the write lock once tells a store another process is writing from a free one.
      code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if (code != SQLITE_OK) {
        Opened failed = Fail(code);
        return failed == Opened::Locked ? Opened::ReadOnly : failed;
      }
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    code = CreateTable();
    if (code == SQLITE_OK) {
      if (!fileReadOnly) return Opened::Ready;
      why_ = "the file is read-only";
      return Opened::ReadOnly;
    }
    Opened failed = Fail(code);
    return failed == Opened::Locked ? Opened::ReadOnly : failed;
  }

  // SQLite's own verdict on the file.
  Opened Check() {
    sqlite3_stmt* st = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(st);
    if (code != SQLITE_ROW) {
      sqlite3_finalize(st);
      return Fail(code);
    }
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string text = verdict ? verdict : "";
    sqlite3_finalize(st);
    if (text == "ok") return Opened::Ready;
    why_ = text;
    return Opened::Damaged;
  }

  Opened Fail(int code) {
    why_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    if (why_.empty()) why_ = sqlite3_errstr(code);
    return FromCode(code);
  }

  int CreateTable() {
    return sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", nullptr, nullptr, nullptr);
  }

  // A snapshot of the readable file in memory; false when even reading is refused.
  bool CopyIntoMemory() {
    sqlite3* memory = nullptr;
    if (sqlite3_open(":memory:", &memory) != SQLITE_OK) {
      sqlite3_close(memory);
      return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(memory, "main", db_, "main");
    bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    if (backup) sqlite3_backup_finish(backup);
    if (!copied) {
      sqlite3_close(memory);
      return false;
    }
    Close();
    db_ = memory;
    return CreateTable() == SQLITE_OK;
  }

  void UseMemory() {
    Close();
    sqlite3_open(":memory:", &db_);
    CreateTable();
  }

  void Close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  // Moves the damaged file and its journals to a name no earlier copy has, so none is overwritten.
  bool SetAside(std::string& aside, std::string& error) {
    Close();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string stem = path_ + ".damaged-" + std::to_string(millis) + "-" + std::to_string(getpid());
    std::error_code ec;
    for (int n = 0;; ++n) {
      aside = n == 0 ? stem : stem + "-" + std::to_string(n);
      if (!std::filesystem::exists(aside, ec)) break;
    }
    // link + unlink, unlike rename, never replaces a file that appeared meanwhile.
    if (link(path_.c_str(), aside.c_str()) != 0 || unlink(path_.c_str()) != 0) {
      error = std::strerror(errno);
      return false;
    }
    for (const char* journal : {"-wal", "-journal"}) {
      if (std::filesystem::exists(path_ + journal, ec)) std::filesystem::rename(path_ + journal, aside + journal, ec);
    }
    std::filesystem::remove(path_ + "-shm", ec);  // an index SQLite rebuilds, no data
    return true;
  }

  std::string path_;
  std::string why_;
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
