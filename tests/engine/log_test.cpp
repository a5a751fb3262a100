// The log's bounds: repeated errors are counted instead of written, the file is capped with one
// rotated copy, and lines a full disk took are counted and said once the file takes lines again.
#include <gtest/gtest.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <filesystem>

#include "engine/log.h"
#include "engine/log_file.h"
#include "engine/log_repeats.h"
#include "support/engine_fixture.h"

namespace fs = std::filesystem;
using engine::log::RepeatFilter;

namespace {

const std::string kThrown = "Update of Board failed: NullReferenceException\n  at Board.Update () in Board.cs:12";

TEST(LogRepeats, ARepeatedErrorIsWrittenOnceThenCountedPerWindow) {
  RepeatFilter filter;
  const auto start = RepeatFilter::Clock::time_point{} + std::chrono::hours(1);
  const auto frame = std::chrono::milliseconds(16);
  std::vector<RepeatFilter::Summary> summaries;
  int written = 0;
  auto t = start;
  // 290 repeats after the first, 16 ms apart: all inside the first window.
  for (int i = 0; i < 291; ++i, t += frame) written += filter.Offer(4, kThrown, t, summaries);
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(summaries.empty());
  // The window ends: the next line (of any kind) lets the count out, once, at the text's level.
  filter.Expire(start + RepeatFilter::kWindow, summaries);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0].level, 4);
  EXPECT_EQ(summaries[0].line, "Update of Board failed: NullReferenceException ... repeated 290 times in the last 10 s");
  // Still repeating: counted on without writing the whole text again.
  summaries.clear();
  t = start + RepeatFilter::kWindow;
  for (int i = 0; i < 3; ++i, t += frame) written += filter.Offer(4, kThrown, t, summaries);
  EXPECT_EQ(written, 1);
  filter.Expire(t + RepeatFilter::kWindow, summaries);
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_NE(summaries[0].line.find("repeated 3 times"), std::string::npos);
  // A window without repeats forgets the text: it is written in full when it comes back.
  summaries.clear();
  filter.Expire(t + 3 * RepeatFilter::kWindow, summaries);
  EXPECT_TRUE(summaries.empty());
  EXPECT_TRUE(filter.Offer(4, kThrown, t + 4 * RepeatFilter::kWindow, summaries));
}

TEST(LogRepeats, DifferentTextsStacksAndLevelsAreNotCollapsed) {
  RepeatFilter filter;
  std::vector<RepeatFilter::Summary> summaries;
  const auto t = RepeatFilter::Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(filter.Offer(4, kThrown, t, summaries));
  EXPECT_TRUE(filter.Offer(4, kThrown + "\n  at Board.Tick ()", t, summaries));  // same message, other stack
  EXPECT_TRUE(filter.Offer(3, kThrown, t, summaries));                           // a warning with the same text
  EXPECT_FALSE(filter.Offer(4, kThrown, t, summaries));
  // Past the tracked limit every distinct text is still written.
  for (size_t i = 0; i < RepeatFilter::kMaxTracked + 10; ++i) EXPECT_TRUE(filter.Offer(4, "error " + std::to_string(i), t, summaries));
  EXPECT_TRUE(summaries.empty());
}

// A file sink stand-in that refuses lines while the disk is "full".
class FullDiskSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::atomic<bool> full{false};
  std::vector<std::string> lines;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    if (full) throw spdlog::spdlog_ex("Failed writing to file", ENOSPC);
    lines.emplace_back(msg.payload.data(), msg.payload.size());
  }
  void flush_() override {}
};

TEST(LogFile, LinesAFullDiskTookAreCountedAndSaidOnceThereIsRoom) {
  auto disk = std::make_shared<FullDiskSink>();
  auto counting = std::make_shared<engine::log::LostLineCountingSink>(disk);
  spdlog::logger logger("test", counting);
  logger.info("before");
  disk->full = true;
  for (int i = 0; i < 5; ++i) logger.error("lost {}", i);
  EXPECT_EQ(counting->lostLines(), 5u);
  disk->full = false;
  logger.info("after");
  ASSERT_EQ(disk->lines.size(), 3u);
  EXPECT_EQ(disk->lines[0], "before");
  EXPECT_EQ(disk->lines[1], "5 log lines were lost: the log file could not be written (disk full?)");
  EXPECT_EQ(disk->lines[2], "after");
  EXPECT_EQ(counting->lostLines(), 0u);
}

TEST(LogFile, TheFileStopsAtItsLimitWithOneRotatedCopyAndIsAppendedAcrossRuns) {
  const std::string folder = test::MakeTempDir("gh-log");
  const std::string path = folder + "/gamehost.log";
  constexpr size_t kLimit = 4096;
  const std::string line(99, 'x');
  for (int run = 0; run < 2; ++run) {
    auto sink = engine::log::MakeFileSink(path, kLimit);
    sink->set_pattern("%v");
    spdlog::logger logger("test", sink);
    for (int i = 0; i < 200; ++i) logger.error("{} {}", run, line);  // 200 lines of 104 bytes: five times the limit
  }
  EXPECT_LE(fs::file_size(path), kLimit);
  EXPECT_LE(fs::file_size(folder + "/gamehost.1.log"), kLimit);
  EXPECT_GT(fs::file_size(folder + "/gamehost.1.log"), kLimit / 2);
  size_t files = 0;
  for ([[maybe_unused]] auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 2u);
  EXPECT_EQ(test::ReadFile(path).rfind("1 ", 0), 0u);  // the second run's lines, appended
  // Opening an existing file appends: a short third run keeps what was there.
  const auto before = fs::file_size(path);
  {
    auto sink = engine::log::MakeFileSink(path, kLimit);
    sink->set_pattern("%v");
    spdlog::logger("test", sink).error("x");
  }
  EXPECT_TRUE(fs::file_size(path) == before + 2 || fs::file_size(path) == 2u);
  fs::remove_all(folder);
}

// Through the engine log itself, as a script error in every frame reaches it.
TEST(LogFile, AnErrorInEveryFrameAddsItsTextToTheFileOnce) {
  const std::string folder = test::MakeTempDir("gh-log");
  engine::log::SetConsole(false);
  engine::log::OpenFile(folder);
  for (int frame = 0; frame < 1000; ++frame) engine::log::Error(kThrown);
  engine::log::Info("done");
  const std::string text = test::ReadFile(folder + "/gamehost.log");
  size_t count = 0;
  for (size_t at = text.find("NullReferenceException\n"); at != std::string::npos; at = text.find("NullReferenceException\n", at + 1)) ++count;
  EXPECT_EQ(count, 1u) << text.substr(0, 2000);
  EXPECT_NE(text.find("done"), std::string::npos);
  EXPECT_LT(text.size(), 1000u);
  fs::remove_all(folder);
}

}  // namespace
