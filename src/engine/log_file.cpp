#include "engine/log_file.h"

#include <spdlog/sinks/rotating_file_sink.h>

namespace engine::log {

size_t LostLineCountingSink::lostLines() {
  std::lock_guard lock(mutex_);
  return lost_;
}

// A write or flush that fails throws (spdlog reports the errno); the line counts as lost either way.
bool LostLineCountingSink::Take(const spdlog::details::log_msg& msg) {
  try {
    inner_->log(msg);
    inner_->flush();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void LostLineCountingSink::sink_it_(const spdlog::details::log_msg& msg) {
  if (lost_ > 0) {
    const std::string note = std::to_string(lost_) + " log line" + (lost_ == 1 ? " was" : "s were") +
                             " lost: the log file could not be written (disk full?)";
    spdlog::details::log_msg noteMsg(msg.time, spdlog::source_loc{}, msg.logger_name, spdlog::level::warn, note);
    if (!Take(noteMsg)) {
      ++lost_;
      return;
    }
    lost_ = 0;
  }
  if (!Take(msg)) ++lost_;
}

void LostLineCountingSink::flush_() {
  try {
    inner_->flush();
  } catch (const std::exception&) {
    // Every line is flushed as it is written; a failure here has been counted already.
  }
}

std::shared_ptr<spdlog::sinks::sink> MakeFileSink(const std::string& path, size_t maxBytes) {
  auto file = std::make_shared<spdlog::sinks::rotating_file_sink_st>(path, maxBytes, kRotatedFiles);
  return std::make_shared<LostLineCountingSink>(std::move(file));
}

}  // namespace engine::log
