/*
 * Checks a key-value settings store kept in an SQLite file, and how it carries on in memory when
 * that file is locked or cannot be created. The file or folder must be in the wanted state before
 * a process makes its first Settings call, so tests that need a fresh opening fork a child. After
 * a failure they look at the values still readable, the error lines in the log and any copy set
 * aside under a "damaged" name. A test of seeded random numbers stands at the end.
 */
#include "engine/settings.h"

#include <functional>
#include <set>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "engine/random.h"
#include "support/engine_fixture.h"
#include "support/file_permissions.h"

using namespace engine;

namespace {

class SettingsTest : public test::EngineTest {
 protected:
  // A store on disk holding LANG = "de", written by another connection as an earlier run would.
  sqlite3* StoreWithAValue() {
    // The connection stays open so that a test can hold a lock with it; the caller has to close
    // it.
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open((dataDir + "/settings.db").c_str(), &other), SQLITE_OK);
    // The value column has no declared type, so SQLite keeps each value in the kind it was given,
    // text or number.
    EXPECT_EQ(sqlite3_exec(other, "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
                                  "INSERT INTO settings VALUES('LANG', 'de')", nullptr, nullptr, nullptr), SQLITE_OK);
    return other;
  }
  // Reads through the other connection, so it shows what is in the file and not what Settings
  // holds in memory. A missing row gives an empty string.
  std::string StoredLang(sqlite3* other) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(other, "SELECT value FROM settings WHERE key = 'LANG'", -1, &st, nullptr);
    // The text is copied here because the column pointer is no longer valid once the statement is
    // finalized.
    std::string value = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    return value;
  }
  std::vector<std::string> SetAsideCopies() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dataDir))
      if (e.path().filename().string().starts_with("settings.db.damaged-")) names.push_back(e.path().filename().string());
    return names;
  }
  std::string SettingsErrors() {
    std::string all;
    for (const std::string& line : log::Captured())
      if (line.starts_with("E Settings store")) all += line + "\n";
    return all;
  }
};

TEST_F(SettingsTest, ValuesByKindWithFallbacks) {
  EXPECT_EQ(Settings::GetInt("n", 7), 7);
  Settings::SetInt("n", 3);
  Settings::SetFloat("f", 0.25f);
  // Quotes and SQL inside a value must come back unchanged; a value pasted into a statement would
  // end at its first quote.
  Settings::SetString("s", "it's \"quoted\"; DROP TABLE settings;--");
  EXPECT_EQ(Settings::GetInt("n", 7), 3);
  EXPECT_FLOAT_EQ(Settings::GetFloat("f"), 0.25f);
  EXPECT_EQ(Settings::GetString("s"), "it's \"quoted\"; DROP TABLE settings;--");
  EXPECT_EQ(Settings::GetInt("s", -1), -1);  // another kind reads as the fallback
  EXPECT_TRUE(Settings::HasKey("n"));
  Settings::DeleteKey("n");
  EXPECT_FALSE(Settings::HasKey("n"));
}

TEST_F(SettingsTest, ValuesSurviveARestart) {
  // The child process writes and exits; this process opens the store afterwards, as a restart would.
  pid_t child = fork();
  if (child == 0) {
    Settings::SetInt("SETTING_BGMUSIC", 0);
    Settings::SetString("LANG", "fr_ca");
    // Leaves at once, without exit handlers or the rest of the test, so the values must already be
    // on disk without an orderly shutdown.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The fallback differs from the stored 0, so a lost value would show as 1.
  EXPECT_EQ(Settings::GetInt("SETTING_BGMUSIC", 1), 0);
  EXPECT_EQ(Settings::GetString("LANG"), "fr_ca");
}

TEST_F(SettingsTest, DamagedDatabaseIsSetAsideAndAFreshStoreIsUsed) {
  // An SQLite file starts with a fixed header text; 4096 letters do not, so this cannot be opened
  // as a database.
  test::WriteFile(dataDir + "/settings.db", std::string(4096, 'x'));
  Settings::SetInt("after", 1);
  EXPECT_EQ(Settings::GetInt("after"), 1);
  bool setAside = false;
  for (auto& e : std::filesystem::directory_iterator(dataDir))
    setAside |= e.path().filename().string().starts_with("settings.db.damaged-");
  EXPECT_TRUE(setAside);
  auto lines = log::Captured();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("E Settings store") && l.find("damaged") != std::string::npos; }));
}

// Another process writing: the store is read as it is for this run, and nothing is thrown away.
TEST_F(SettingsTest, AStoreAnotherProcessIsWritingKeepsItsValues) {
  sqlite3* other = StoreWithAValue();
  // BEGIN IMMEDIATE takes the write lock but still admits readers. Settings can therefore read the
  // committed "de", cannot write, and does not see the uncommitted "fr".
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE settings SET value = 'fr' WHERE key = 'LANG'", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Settings::GetString("LANG"), "de");
  Settings::SetString("LANG", "it");  // kept in memory for this run
  EXPECT_EQ(Settings::GetString("LANG"), "it");
  EXPECT_TRUE(SetAsideCopies().empty());
  std::string errors = SettingsErrors();
  EXPECT_NE(errors.find("cannot be written"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("damaged"), std::string::npos) << errors;
  // With SQLite's default rollback journal a commit has to wait for readers to leave, so this also
  // fails if Settings still holds a read lock.
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(StoredLang(other), "fr");  // the other process's write went through
  sqlite3_close(other);
}

// Held exclusively (not even readable): an empty store for this run, the file left as it is.
TEST_F(SettingsTest, AStoreLockedExclusivelyIsLeftAsItIs) {
  sqlite3* other = StoreWithAValue();
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The stored "de" cannot be read under an exclusive lock, so the fallback is returned.
  EXPECT_EQ(Settings::GetString("LANG", "none"), "none");
  Settings::SetInt("n", 2);
  EXPECT_EQ(Settings::GetInt("n"), 2);
  EXPECT_TRUE(SetAsideCopies().empty());
  std::string errors = SettingsErrors();
  EXPECT_NE(errors.find("is locked by another process"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("damaged"), std::string::npos) << errors;
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(StoredLang(other), "de");
  sqlite3_close(other);
}

TEST_F(SettingsTest, AStoreThatCannotBeCreatedSaysSoAndIsNotCalledDamaged) {
  struct Case {
    const char* name;
    // Runs in the child, so signal and limit changes end with it. A changed folder mode outlasts
    // the child and is put back by the parent.
    std::function<void()> prepare;
    const char* reason;
  };
  // Each case needs a process of its own: the store is opened once per process.
  const Case cases[] = {
      {"read-only data folder",
       [this] {
         // A privileged process can ignore mode bits and would create the store in spite of the
         // read-only folder.
         ASSERT_TRUE(test::HonourFilePermissions());
         chmod(dataDir.c_str(), 0555);
       },
       "unable to open database file"},
      {"full disk",
       [] {
         // A write past the file size limit raises SIGXFSZ, which ends the process by default.
         // Ignored, it becomes a failed write that SQLite can report.
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 1024;  // every write past the first kilobyte of a file fails as on a full disk
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       "disk"},  // "database or disk is full" on a real disk; a file size limit reads as an I/O error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Test failures recorded in a forked child never reach the parent, so the child sends its
    // findings as text and the parent does the checking.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    if (child == 0) {
      close(pipeEnds[0]);
      c.prepare();
      Settings::SetInt("n", 5);
      std::string report = Settings::GetInt("n") == 5 ? "kept\n" : "lost\n";
      report += SettingsErrors();
      (void)!write(pipeEnds[1], report.data(), report.size());
      _exit(0);
    }
    // The parent must drop its own write end, or the read loop would never see the end of the data
    // and would hang.
    close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    // Reads until the child closes its end, and before waiting for it, so a long report cannot
    // block the child on a full pipe.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    chmod(dataDir.c_str(), 0755);
    EXPECT_TRUE(report.starts_with("kept\n")) << report;  // in memory for the run
    EXPECT_NE(report.find("cannot be opened or created"), std::string::npos) << report;
    EXPECT_NE(report.find(c.reason), std::string::npos) << report;
    EXPECT_EQ(report.find("damaged"), std::string::npos) << report;
    EXPECT_EQ(report.find("set aside"), std::string::npos) << report;
    EXPECT_TRUE(SetAsideCopies().empty());
    // The next case must find no store; removing a file that does not exist is not an error.
    std::filesystem::remove(dataDir + "/settings.db");
    std::filesystem::remove(dataDir + "/settings.db-journal");
  }
}

// Two damaged stores set aside within the same second both survive.
TEST_F(SettingsTest, SetAsideCopiesNeverOverwriteEachOther) {
  for (int round = 0; round < 2; ++round) {
    // The rounds fill the file with 'x' and then 'y', so the copies can be told apart by content
    // as well as by name.
    test::WriteFile(dataDir + "/settings.db", std::string(4096, static_cast<char>('x' + round)));
    pid_t child = fork();
    if (child == 0) {
      Settings::SetInt("after", 1);
      // The exit code carries the result, since the parent cannot see the child's memory.
      _exit(Settings::GetInt("after") == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto copies = SetAsideCopies();
  ASSERT_EQ(copies.size(), 2u);
  std::set<std::string> contents;
  for (auto& name : copies) contents.insert(test::ReadFile(dataDir + "/" + name));
  EXPECT_EQ(contents.size(), 2u);
}

TEST(RandomTest, SeededSequencesRepeatAndRangesExcludeTheUpperBound) {
  Random::InitState(102030400);
  std::vector<int> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random::Range(3, 5));
  Random::InitState(102030400);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(3, 5), first[i]);
  // Range(3, 5) can give 3 or 4, and both must turn up in the 100 draws. The fixed seed makes the
  // outcome the same on each run.
  EXPECT_TRUE(std::count(first.begin(), first.end(), 3) > 0 && std::count(first.begin(), first.end(), 4) > 0);
  EXPECT_EQ(std::count(first.begin(), first.end(), 5), 0);
  // Equal bounds leave no value below the upper one; the lower bound is returned.
  EXPECT_EQ(Random::Range(4, 4), 4);
  EXPECT_EQ(Random::seed(), 102030400);
}

}  // namespace
