// Script code and threads: `await` comes back to the frame thread, failures of async methods and
// of threads the script started are logged and end nothing else, and host calls from another
// thread fail at once with an exception that says what to do instead.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/script_fixture.h"

namespace {

class Threads : public test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
  // Frames until `text` is logged; work on pool threads takes real, if short, time.
  bool FramesUntil(const std::string& text, bool collect = false) {
    for (int i = 0; i < 1000 && !Logged(text); ++i) {
      if (collect) platform::script::CollectGarbage();
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Logged(text);
  }
  // The error line that contains `text`, or "".
  static std::string ErrorWith(const std::string& text) {
    for (const auto& line : engine::log::Captured())
      if (line.rfind("E ", 0) == 0 && line.find(text) != std::string::npos) return line;
    return {};
  }
};

TEST_F(Threads, TaskYieldContinuesOnTheFrameThreadOneFrameLater) {
  Call("Threads", "AwaitYield");
  EXPECT_FALSE(Logged("after Task.Yield"));
  Frames(1);
  EXPECT_TRUE(Logged("after Task.Yield on the frame thread, 1 frame(s) later")) << AllLogged();
}

TEST_F(Threads, AwaitOfPoolWorkContinuesOnTheFrameThreadWhereHostCallsWork) {
  Call("Threads", "AwaitPoolWork");
  EXPECT_TRUE(FramesUntil("after Task.Run")) << AllLogged();
  EXPECT_TRUE(Logged("after Task.Run 42 on the frame thread, made made after await")) << AllLogged();
  EXPECT_NE(engine::SceneObject::Find("made after await"), nullptr);
}

TEST_F(Threads, AnAsyncVoidMethodThatThrowsIsLoggedWithItsStackAndTheFramesGoOn) {
  Call("Threads", "ThrowAfterAwait");
  Frames(2);  // the continuation runs in the next frame and hands its failure on to the one after
  std::string line = ErrorWith("System.InvalidOperationException: async void broke");
  EXPECT_NE(line.find("Threads.BreakAfterAwait"), std::string::npos) << AllLogged();
  Call("Threads", "AwaitYield");
  Frames(1);
  EXPECT_TRUE(Logged("after Task.Yield on the frame thread")) << AllLogged();
}

TEST_F(Threads, AHostCallFromTaskRunFailsAtOnceAndCallLaterHandsWorkToTheFrameThread) {
  Call("Threads", "HostCallFromTaskRun");
  EXPECT_TRUE(Logged("from Task.Run: System.InvalidOperationException: Host calls are only allowed on the frame thread")) << AllLogged();
  EXPECT_TRUE(Logged("await")) << AllLogged();
  EXPECT_TRUE(Logged("CoroutineManager.CallLater")) << AllLogged();
  EXPECT_TRUE(Logged("fast call from Task.Run: System.InvalidOperationException")) << AllLogged();
  EXPECT_EQ(engine::SceneObject::Find("made on a pool thread"), nullptr);
  Frames(1);
  EXPECT_TRUE(Logged("CallLater from Task.Run ran on the frame thread")) << AllLogged();
}

TEST_F(Threads, AFinalizerComparesHostObjectsWithNullAndTheGameGoesOn) {
  Call("Threads", "FinalizerComparesWithNull");
  EXPECT_TRUE(Logged("finalizer saw a live object as live/live")) << AllLogged();
  EXPECT_FALSE(Logged("A script finalizer failed")) << AllLogged();
}

TEST_F(Threads, AFinalizerThatThrowsIsLoggedAndTheGameGoesOn) {
  Call("Threads", "FinalizerThatThrows");
  EXPECT_NE(ErrorWith("A script finalizer failed; the other finalizers go on: System.InvalidOperationException: finalizer broke"), "") << AllLogged();
  EXPECT_TRUE(Logged("after the finalizers, made after the finalizers")) << AllLogged();
}

TEST_F(Threads, TheLogTakesLinesFromAnyThreadInTheOrderEachThreadWroteThem) {
  Call("Threads", "LogFromWorkers");
  for (int worker = 0; worker < 2; ++worker) {
    const std::string prefix = "I worker " + std::to_string(worker) + " line ";
    int next = 0;
    for (const auto& line : engine::log::Captured())
      if (line.rfind(prefix, 0) == 0) EXPECT_EQ(line, prefix + std::to_string(next++));
    EXPECT_EQ(next, 200) << AllLogged();
  }
}

struct ThreadCase {
  const char* method;
  const char* failure;
  const char* report;
};
void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.method; }
class FailingThreads : public Threads, public ::testing::WithParamInterface<ThreadCase> {};

// What the process writes on its standard error while it lives, in a file.
class StandardErrorCopy {
 public:
  StandardErrorCopy() : path_(test::MakeTempDir("gh-stderr") + "/stderr.txt"), saved_(dup(2)) {
    int file = open(path_.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
  }
  ~StandardErrorCopy() { Restore(); }
  std::string Text() {
    Restore();
    return test::ReadFile(path_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_;
};

TEST_P(FailingThreads, AreLoggedWithTheirStackAndEndOnlyThatThread) {
  StandardErrorCopy standardError;
  Call("Threads", GetParam().method);
  ASSERT_TRUE(FramesUntil(GetParam().failure)) << AllLogged();
  // Only the log's line reports it, not the runtime's own raw block beside it.
  EXPECT_EQ(standardError.Text().find("Unhandled Exception"), std::string::npos);
  std::string line = ErrorWith(GetParam().failure);
  EXPECT_NE(line.find(GetParam().report), std::string::npos) << line;
  EXPECT_NE(line.find("Threads"), std::string::npos) << line;  // the stack
  Call("Threads", "AwaitYield");
  Frames(1);
  EXPECT_TRUE(Logged("after Task.Yield on the frame thread")) << AllLogged();
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingThreads,
                         ::testing::Values(ThreadCase{"ThreadThatThrows", "plain thread broke", "A script thread failed and was ended"},
                                           ThreadCase{"PoolItemThatThrows", "pool item broke",
                                                      "A script work item on the thread pool failed; the pool goes on"}),
                         [](const auto& info) { return std::string(info.param.method); });

// The pool would starve if every failed work item took its thread along.
TEST_F(Threads, AFailedPoolWorkItemIsLoggedAndThePoolKeepsItsThread) {
  Call("Threads", "PoolItemThatThrowsOnAThreadItRemembers");
  ASSERT_TRUE(FramesUntil("remembered pool item broke")) << AllLogged();
  EXPECT_NE(ErrorWith("remembered pool item broke").find("Threads"), std::string::npos) << AllLogged();  // the stack
  Call("Threads", "TellWhetherTheFailedPoolThreadLives");
  EXPECT_TRUE(Logged("the failed pool thread lives on")) << AllLogged();
}

TEST_F(Threads, ATaskThatFailsWithNobodyAwaitingItIsLoggedWhenCollected) {
  Call("Threads", "TaskNobodyAwaits");
  ASSERT_TRUE(FramesUntil("nobody awaited me", true)) << AllLogged();
  EXPECT_NE(ErrorWith("A script task that nobody awaited failed: System.ArgumentException: nobody awaited me"), "") << AllLogged();
}

TEST_F(Threads, AScriptExceptionThroughAHostCallReachesTheScriptWithItsTypeAndStack) {
  Call("Threads", "CatchThroughHostCall");
  EXPECT_TRUE(Logged("caught System.FormatException: construction broke with its stack")) << AllLogged();
}

}  // namespace
