#include "engine/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

#include "engine/log_file.h"
#include "engine/log_repeats.h"

namespace engine::log {
namespace {

struct Log {
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::sink> console;
  // One line at a time through every output, from any thread: lines of one thread keep their
  // order, and the outputs are not changed while a line goes out.
  std::mutex lineMutex;
  std::mutex captureMutex;
  bool capturing = false;
  std::vector<std::string> captured;
  RepeatFilter repeats;  // under lineMutex

  Log() {
    console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    logger = std::make_shared<spdlog::logger>("gamehost", console);
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    logger->set_level(spdlog::level::info);
    // Flushes at the lowest level in use, so a line does not wait in a buffer if the process dies.
    logger->flush_on(spdlog::level::info);
  }
};

Log& L() {
  static Log* l = new Log;  // written to until the process ends, also from exit paths
  return *l;
}

void Write(spdlog::level::level_enum level, char tag, std::string_view text) {
  auto& l = L();
  // One line at a time, whatever the thread: each thread's lines keep their order.
  std::lock_guard line(l.lineMutex);
  {
    // Tests read every line, repeats included: one test's error must not hide another's.
    std::lock_guard lock(l.captureMutex);
    if (l.capturing) l.captured.push_back(std::string(1, tag) + " " + std::string(text));
  }
  // Warnings and errors that repeat (a script that throws in every frame) are counted, not
  // written each time; info lines are always written and let out counts that are due.
  std::vector<RepeatFilter::Summary> summaries;
  bool write = true;
  const auto now = RepeatFilter::Clock::now();
  if (level >= spdlog::level::warn) {
    write = l.repeats.Offer(level, text, now, summaries);
  } else {
    l.repeats.Expire(now, summaries);
  }
  for (const auto& summary : summaries) l.logger->log(static_cast<spdlog::level::level_enum>(summary.level), "{}", summary.line);
  if (write) l.logger->log(level, "{}", text);
}

}  // namespace

void Info(std::string_view text) { Write(spdlog::level::info, 'I', text); }
void Warning(std::string_view text) { Write(spdlog::level::warn, 'W', text); }
void Error(std::string_view text) { Write(spdlog::level::err, 'E', text); }

void OpenFile(const std::string& folder) {
  try {
    // Appended across runs, within its size limit.
    auto sink = MakeFileSink(folder + "/gamehost.log");
    sink->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    std::lock_guard line(L().lineMutex);
    L().logger->sinks().push_back(sink);
  } catch (const spdlog::spdlog_ex& e) {
    Error(std::string("Cannot open the log file: ") + e.what());
  }
}

// Set on the console sink, not on the logger, so the file and the capture still get every line.
void SetConsole(bool on) { L().console->set_level(on ? spdlog::level::trace : spdlog::level::off); }

void StartCapture() {
  std::lock_guard lock(L().captureMutex);
  L().capturing = true;
}

std::vector<std::string> Captured() {
  // The list is copied under the lock, as other threads may be adding lines.
  std::lock_guard lock(L().captureMutex);
  return L().captured;
}

}  // namespace engine::log
