#pragma once
// The log file's outputs: a file that never grows past a size limit (it becomes the one rotated
// copy and a fresh file starts), and a wrapper that counts the lines a full disk (or any failed
// write) took and says how many once the file takes lines again.
#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace engine::log {

// "gamehost.log" grows to this size, then is renamed "gamehost.1.log" (replacing the earlier
// copy) and a new file starts: the log takes at most twice this on disk, however long it runs.
inline constexpr size_t kFileBytes = size_t{4} << 20;
inline constexpr size_t kRotatedFiles = 1;

// Forwards every line to `inner` and flushes it at once. A line the inner sink cannot take is
// counted instead of ending the program or being retried; before the next line that goes through,
// a warning says how many were lost.
class LostLineCountingSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit LostLineCountingSink(std::shared_ptr<spdlog::sinks::sink> inner) : inner_(std::move(inner)) {}
  size_t lostLines();

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;
  void set_pattern_(const std::string& pattern) override { inner_->set_pattern(pattern); }
  void set_formatter_(std::unique_ptr<spdlog::formatter> formatter) override { inner_->set_formatter(std::move(formatter)); }

 private:
  bool Take(const spdlog::details::log_msg& msg);

  std::shared_ptr<spdlog::sinks::sink> inner_;
  size_t lost_ = 0;
};

// The size-capped file at `path` behind a LostLineCountingSink. Throws spdlog::spdlog_ex when the
// file cannot be opened.
std::shared_ptr<spdlog::sinks::sink> MakeFileSink(const std::string& path, size_t maxBytes = kFileBytes);

}  // namespace engine::log
