/*
 * Sets up the engine state that derived fixtures build on, so their SetUp has to call this one
 * before using the folders, the clock or the captured log. Tests then advance the frame loop by
 * hand, and the two file helpers move whole files as unconverted bytes.
 */
#pragma once
// A fresh engine per test case (each case runs in its own process): a temporary data folder, the
// host's component types, and a manual clock stepping 1/60 s frames unless told otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "support/temp_folder.h"

namespace test {

// A file that cannot be opened gives "", the same as an empty one.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of this statement, so the text can be read back at
  // once.
  std::ofstream(path, std::ios::binary) << text;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = MakeTempDir("gh-data");
    packageDir = MakeTempDir("gh-package");
    clock = new engine::ManualClock(1.0 / 60);
    // The frame loop takes ownership; `clock` stays a plain pointer for tests to use and must not
    // be deleted.
    engine::FrameLoop::SetClock(std::unique_ptr<engine::FrameClock>(clock));
    engine::MainThread::BindToCurrentThread();
    engine::log::StartCapture();
    ConfigureApp();
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    std::filesystem::remove_all(packageDir, ec);
  }
  void ConfigureApp(engine::Platform platform = engine::Platform::Linux, const std::string& identifier = "") {
    engine::Application::Facts facts;
    facts.packageFolder = packageDir;
    facts.dataFolder = dataDir;
    facts.platform = platform;
    facts.identifier = identifier;
    ASSERT_TRUE(engine::Application::Configure(facts));
  }
  void Frames(int n) { engine::FrameLoop::StepFrames(n); }

  std::string dataDir, packageDir;
  engine::ManualClock* clock = nullptr;
};

}  // namespace test
