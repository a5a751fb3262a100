#pragma once
// The engine log: three levels, to the console and (once the data folder is known) to a file.
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);

// Warnings and errors that repeat with the same text are written once and then counted (see
// engine/log_repeats.h); the file is capped in size with one rotated copy (engine/log_file.h).

// Adds the file "gamehost.log" in the given folder to the log's outputs.
void OpenFile(const std::string& folder);
// Console output can be silenced (benchmarks, `--quiet`).
void SetConsole(bool on);

// Keeps every line written from now on in memory; tests read the start sequence from it.
void StartCapture();
std::vector<std::string> Captured();  // "I text", "W text", "E text"

}  // namespace engine::log
