/*
 * Checks background tasks and the UDP sockets whose blocking calls can run on them. Task tests run
 * coroutines on an engine fixture: a worker finishes in real time, while the limit of an await is
 * counted in frame time, so the tests steer the two separately. Socket tests use loopback peers
 * and tell apart the ways a receive ends: time limit, close or refusal. Tests that block workers
 * on a shared future must set its promise before they wait for those workers.
 */
#include "platform/net.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "engine/main_thread.h"
#include "engine/time.h"
#include "platform/tasks.h"
#include "sched/coroutine_manager.h"
#include "support/engine_fixture.h"
#include "support/local_time_servers.h"

namespace net = platform::net;
namespace tasks = platform::tasks;
using namespace std::chrono_literals;

namespace {

// Spins (without sleeping) until `done` holds or five real seconds pass.
bool SpinUntil(const std::function<bool()>& done) {
  // The condition is tested before the limit, so one that already holds succeeds at once.
  auto limit = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::yield();
  }
  return true;
}

class TasksTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
    // With a frame time of zero, any number of frames can pass while a worker runs without using
    // up an await's limit.
    clock->SetFrameTime(0);
    Frames(1);
  }
  // Frames of the current frame time until `done` holds (the workers need real time).
  bool FramesUntil(const std::function<bool()>& done) {
    return SpinUntil([&] {
      Frames(1);
      return done();
    });
  }
};

TEST_F(TasksTest, AResultAwaitedInTimeIsUsedBackOnTheFrameThread) {
  struct Outcome {
    bool inTime = false, onFrameThread = false, finished = false;
    std::thread::id worker;
  } outcome;
  // The lambda captures nothing and takes the outcome as a parameter: captures would live in the
  // temporary closure, which is gone before the coroutine resumes. The outcome itself must outlive
  // the routine.
  CoroutineManager::AddCoroutine([](Outcome& out) -> engine::Routine {
    auto task = tasks::Run([] { return std::this_thread::get_id(); });
    out.inTime = co_await tasks::WaitFor(task, 3000);
    out.onFrameThread = engine::MainThread::IsMainThread();
    out.worker = task.result();
    out.finished = true;
  }(outcome));
  ASSERT_TRUE(FramesUntil([&] { return outcome.finished; }));
  EXPECT_TRUE(outcome.inTime);
  EXPECT_TRUE(outcome.onFrameThread);
  EXPECT_NE(outcome.worker, std::this_thread::get_id());
}

TEST_F(TasksTest, AWaitThatRunsOutLeavesTheWorkerWritingIntoALiveSlot) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool ranOut = false, finished = false;
  // The gate is passed by value, so the coroutine and the task each keep their own share of it.
  CoroutineManager::AddCoroutine([](std::shared_future<void> gate, bool& out, bool& end) -> engine::Routine {
    auto task = tasks::Run([gate] {
      gate.wait();
      return std::vector<int>(100000, 7);  // written well after the waiter gave up
    });
    out = !co_await tasks::WaitFor(task, 100);
    end = true;
  }(released, ranOut, finished));
  // Read while the gate still holds the worker, so this task cannot be in the count yet.
  size_t completedBefore = tasks::CompletedCount();
  Frames(3);
  EXPECT_FALSE(finished);
  // One frame of 0.1 s is exactly the 100 ms limit, so reaching it already counts as running out.
  // The three frames before added nothing.
  clock->SetFrameTime(0.1);
  Frames(1);  // the limit is measured on the frame clock
  ASSERT_TRUE(finished);
  EXPECT_TRUE(ranOut);
  // The routine and its share of the slot are gone; the worker now finishes and writes.
  release.set_value();
  EXPECT_TRUE(SpinUntil([&] { return tasks::CompletedCount() > completedBefore; }));
}

TEST_F(TasksTest, WhatTheFunctionThrowsIsRethrownByResult) {
  // The return type is spelled out because a body that only throws would deduce void.
  auto task = tasks::Run([]() -> int { throw std::runtime_error("lookup broke"); });
  ASSERT_TRUE(SpinUntil([&] { return task.isDone(); }));
  EXPECT_THROW(task.result(), std::runtime_error);
}

TEST_F(TasksTest, BlockedWorkersDoNotHoldUpLaterTasks) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::vector<tasks::Task<int>> blocked;
  // Three tasks wait at the gate, so the fourth can finish only on another worker: 3 + 1 gives the
  // bound of 4 below.
  for (int i = 0; i < 3; ++i) blocked.push_back(tasks::Run([released] {
    released.wait();
    return 1;
  }));
  auto free = tasks::Run([] { return 2; });
  EXPECT_TRUE(SpinUntil([&] { return free.isDone(); }));
  EXPECT_EQ(free.result(), 2);
  EXPECT_LE(tasks::WorkerCount(), 4u);
  // Opened before the loop, or each wait there would run to its five-second limit.
  release.set_value();
  for (auto& task : blocked) EXPECT_TRUE(SpinUntil([&] { return task.isDone(); }));
}

TEST(NetResolve, GivesAddressesWithTheirFamily) {
  net::Resolution v4 = net::Resolve("127.0.0.1");
  ASSERT_TRUE(v4.ok()) << v4.error;
  ASSERT_EQ(v4.addresses.size(), 1u);
  EXPECT_EQ(v4.addresses[0].family, net::Family::IPv4);
  EXPECT_EQ(v4.addresses[0].text, "127.0.0.1");

  net::Resolution v6 = net::Resolve("::1");
  ASSERT_TRUE(v6.ok()) << v6.error;
  ASSERT_EQ(v6.addresses.size(), 1u);
  EXPECT_EQ(v6.addresses[0].family, net::Family::IPv6);
  EXPECT_EQ(v6.addresses[0].text, "::1");
}

// Returns null if the socket can't be opened. ASSERT macros need a void function, so callers
// assert on the pointer themselves.
std::shared_ptr<net::UdpSocket> ConnectedTo(uint16_t port) {
  std::string error;
  auto socket = net::OpenUdpIPv4(error);
  EXPECT_TRUE(socket) << error;
  if (!socket) return nullptr;
  // Connect reports success as an empty string.
  EXPECT_EQ(socket->Connect(net::Resolve("127.0.0.1").addresses.at(0), port), "");
  return socket;
}

TEST(UdpSocket, AReceiveWithoutAnswerEndsAtItsLimit) {
  test::SilentUdpPort peer;
  auto socket = ConnectedTo(peer.port());
  ASSERT_TRUE(socket);
  EXPECT_EQ(socket->Send(std::vector<uint8_t>(48, 0), 1000).bytesSent, 48);
  net::ReceiveResult got = socket->Receive(50);
  EXPECT_TRUE(got.timedOut);
  EXPECT_TRUE(got.bytes.empty());
}

TEST(UdpSocket, CloseEndsAPendingReceiveAtOnce) {
  test::SilentUdpPort peer;
  auto socket = ConnectedTo(peer.port());
  ASSERT_TRUE(socket);
  auto started = std::chrono::steady_clock::now();
  // The 60-second limit is far beyond the five seconds SpinUntil allows, so a receive that is done
  // by then was ended by Close.
  auto receiving = net::ReceiveAsync(socket, 60000);
  socket->Close();
  socket.reset();  // the worker holds the last share; the descriptor goes with it
  ASSERT_TRUE(SpinUntil([&] { return receiving.isDone(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_FALSE(receiving.result().timedOut);
  EXPECT_EQ(receiving.result().error, "Socket closed");
}

TEST(UdpSocket, ARefusedDatagramGivesThePlatformsMessage) {
  auto socket = ConnectedTo(test::ClosedUdpPort());
  ASSERT_TRUE(socket);
  // UDP has no handshake, so sending to a closed port succeeds. The refusal comes back afterwards
  // and shows up in the next receive on the connected socket.
  EXPECT_EQ(socket->Send(std::vector<uint8_t>(48, 0), 1000).error, "");
  net::ReceiveResult got = socket->Receive(3000);
  EXPECT_FALSE(got.timedOut);
  EXPECT_EQ(got.error, "Connection refused");
}

TEST(UdpSocket, OnlyIPv4PeersCanBeConnected) {
  std::string error;
  auto socket = net::OpenUdpIPv4(error);
  ASSERT_TRUE(socket);
  // The address itself resolves; the IPv4 socket is what turns it down, with a non-empty error.
  EXPECT_NE(socket->Connect(net::Resolve("::1").addresses.at(0), 123), "");
}

}  // namespace
