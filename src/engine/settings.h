#pragma once
// The settings store: integers, floats and strings by key, kept across restarts in "settings.db"
// (SQLite) in the data folder. Every statement binds its values; a key is never part of the SQL.
// A database SQLite reports as corrupt or as no database is set aside (renamed with a unique
// ".damaged-<time>-<process>" suffix) with an error in the log, and a fresh store takes its place.
// A store that another process holds locked is waited for briefly and then read into memory (or,
// when not even readable, replaced by an empty in-memory store) for this run, leaving the file as it
// is; a store that cannot be created (read-only folder, full disk) is kept in memory for the run.
// Each of these says so in the log.
#include <string>

namespace engine::Settings {

int GetInt(const std::string& key, int fallback = 0);
float GetFloat(const std::string& key, float fallback = 0);
std::string GetString(const std::string& key, const std::string& fallback = "");
void SetInt(const std::string& key, int value);
void SetFloat(const std::string& key, float value);
void SetString(const std::string& key, const std::string& value);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);

}  // namespace engine::Settings
