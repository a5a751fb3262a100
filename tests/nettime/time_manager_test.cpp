#include "nettime/time_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/sntp_serve.h"
#include "engine/time.h"
#include "platform/tasks.h"
#include "sched/coroutine_manager.h"
#include "support/engine_fixture.h"
#include "support/local_time_servers.h"

using namespace std::chrono_literals;
using NTPClient = TimeManager::NTPClient;
using sntp::Datagram;

namespace {

// 2024-01-01 00:00:00 UTC in NTP seconds (since 1900) and in Unix seconds.
constexpr uint32_t kNtp2024 = 3'913'056'000u;
constexpr int64_t kUnix2024 = 1'704'067'200;
constexpr uint32_t kHalfSecond = 0x8000'0000u;

TimeServer Local(uint16_t port) { return {"127.0.0.1", port}; }

// An answer in server mode with a chosen transmit time.
Datagram AnswerAt(uint32_t seconds, uint32_t fraction, size_t length = 48, uint8_t header = 0x24) {
  Datagram answer(std::max<size_t>(length, 48), 0);
  sntp::WriteTimestamp(answer, 40, seconds, fraction);
  answer.resize(length);
  if (length > 0) answer[0] = header;
  return answer;
}

sntp::AnswerFunction Always(Datagram answer) {
  return [answer](const Datagram&) { return std::optional<Datagram>(answer); };
}

// The scheduler on a boot object, a fixed device clock, and time servers that are closed local
// ports unless a test names its own: nothing here leaves the machine. Frames take no game time
// unless a test steps the clock, so time limits run out only when a test says so.
class TimeManagerTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::WallClock::SetUtcSourceForTesting([this] { return deviceTime; });
    TimeManager::SetTimeServers({Local(test::ClosedUdpPort()), Local(test::ClosedUdpPort())});
    engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
    clock->SetFrameTime(0);
    Frames(1);
    ASSERT_NE(CoroutineManager::instance(), nullptr);
    baseRoutines = engine::routines::RunningCount();
  }

  // Steps frames of the current frame time until `done` holds; the workers need real time, so the
  // loop gives up only after ten real seconds.
  bool RunUntil(const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      Frames(1);
      std::this_thread::yield();
    }
    return true;
  }
  static bool RunUntilWithoutFrames(const std::function<bool()>& done) {
    auto limit = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::yield();
    }
    return true;
  }
  bool QueriesRunning() { return engine::routines::RunningCount() > baseRoutines; }
  bool RunQueriesToEnd() { return RunUntil([&] { return !QueriesRunning(); }); }

  std::vector<std::string> DesignEvents() {
    std::vector<std::string> ids;
    std::istringstream in(test::ReadFile(dataDir + "/analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["kind"] == "design") ids.push_back(j["fields"]["eventId"]);
    }
    return ids;
  }

  // 2030-06-15 12:00:00.250 UTC.
  std::chrono::system_clock::time_point deviceTime = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'907'928'000'250));
  size_t baseRoutines = 0;
};

TEST_F(TimeManagerTest, BeforeInitTheClockCountsWholeSecondsSinceTheAppStarted) {
  clock->SetFrameTime(2.5);
  Frames(1);
  EXPECT_EQ(TimeManager::timestamp(), 2);  // 2.5 rounds to the even neighbour
  EXPECT_FALSE(TimeManager::enabled());
}

TEST_F(TimeManagerTest, InitTakesTheDeviceTimeRoundedToWholeSeconds) {
  TimeManager::Init();
  EXPECT_EQ(TimeManager::timestamp(), 1'907'928'000);
  EXPECT_FALSE(TimeManager::enabled());
  ASSERT_TRUE(RunQueriesToEnd());
  EXPECT_FALSE(TimeManager::enabled());
  EXPECT_EQ(TimeManager::timestamp(), 1'907'928'000);  // still the device time: both servers failed
}

class ElapsedTime : public TimeManagerTest, public ::testing::WithParamInterface<std::pair<double, int>> {};

TEST_P(ElapsedTime, IsAddedToTheTimestampRoundedHalfToEven) {
  auto [elapsed, added] = GetParam();
  TimeManager::Init();
  clock->SetFrameTime(elapsed);
  Frames(1);
  EXPECT_EQ(TimeManager::timestamp(), 1'907'928'000 + added);
}

INSTANTIATE_TEST_SUITE_P(Table, ElapsedTime,
                         ::testing::Values(std::pair{2.5, 2}, std::pair{3.5, 4}, std::pair{0.4, 0}, std::pair{0.6, 1}, std::pair{1.5, 2}));

TEST(TimeManagerRounding, TiesGoToTheEvenNeighbour) {
  EXPECT_EQ(TimeManager::RoundToEven(2.5f), 2);
  EXPECT_EQ(TimeManager::RoundToEven(3.5f), 4);
  EXPECT_EQ(TimeManager::RoundToEven(-0.5f), 0);
  EXPECT_EQ(TimeManager::RoundToEven(2.6f), 3);
  EXPECT_EQ(TimeManager::RoundToEvenSeconds(1500ms), 2);
  EXPECT_EQ(TimeManager::RoundToEvenSeconds(2500ms), 2);
  EXPECT_EQ(TimeManager::RoundToEvenSeconds(2501ms), 3);
  EXPECT_EQ(TimeManager::RoundToEvenSeconds(-1500ms), -2);
}

// What the client sends: client mode, version 3, zeros, the device time as transmit timestamp.
Datagram ExpectedRequest() {
  Datagram request(48, 0);
  request[0] = 0x1B;
  // 2030-06-15 12:00:00.250 UTC: 1,907,928,000 + 2,208,988,800 seconds since 1900 and a quarter second.
  sntp::WriteTimestamp(request, 40, 4'116'916'800u, 0x4000'0000u);
  return request;
}

TEST_F(TimeManagerTest, AGoodAnswerReplacesTheDeviceTimeForGood) {
  sntp::Responder server(Always(AnswerAt(kNtp2024, 0)));
  ASSERT_NE(server.Start(), 0) << server.error();
  TimeManager::SetTimeServers({Local(server.port()), Local(test::ClosedUdpPort())});
  TimeManager::Init();
  ASSERT_TRUE(RunQueriesToEnd());
  EXPECT_TRUE(TimeManager::enabled());
  EXPECT_EQ(TimeManager::timestamp(), kUnix2024);
  EXPECT_THAT(DesignEvents(), ::testing::ElementsAre("ServerTimes:Connect", "ServerTimes:ConnectSuccess"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0], ExpectedRequest());

  clock->SetFrameTime(1.5);
  Frames(1);
  EXPECT_EQ(TimeManager::timestamp(), kUnix2024 + 2);  // server time plus elapsed unscaled time

  // Once a server's time is applied a further Init neither asks again nor re-reads the device.
  auto client = TimeManager::currentClient();
  TimeManager::Init();
  EXPECT_EQ(TimeManager::currentClient(), client);
  EXPECT_FALSE(QueriesRunning());
  EXPECT_EQ(TimeManager::timestamp(), kUnix2024 + 2);
  EXPECT_EQ(DesignEvents().size(), 2u);
}

struct Conversion {
  uint32_t seconds, fraction;
  int64_t unix;
};
class TransmitTimestamp : public TimeManagerTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(TransmitTimestamp, BecomesUnixSecondsRoundedHalfToEven) {
  auto [seconds, fraction, unix] = GetParam();
  sntp::Responder server(Always(AnswerAt(seconds, fraction)));
  ASSERT_NE(server.Start(), 0) << server.error();
  TimeManager::SetTimeServers({Local(server.port())});
  TimeManager::Init();
  ASSERT_TRUE(RunQueriesToEnd());
  ASSERT_TRUE(TimeManager::enabled());
  EXPECT_EQ(TimeManager::timestamp(), unix);
}

INSTANTIATE_TEST_SUITE_P(Table, TransmitTimestamp,
                         ::testing::Values(Conversion{kNtp2024, 0, kUnix2024}, Conversion{kNtp2024, kHalfSecond, kUnix2024},
                                           Conversion{kNtp2024 + 1, kHalfSecond, kUnix2024 + 2},
                                           Conversion{kNtp2024, kHalfSecond + 0x0100'0000u, kUnix2024 + 1}),
                         [](const auto& info) {
                           return "Seconds" + std::to_string(info.param.seconds) + "Fraction" + std::to_string(info.param.fraction);
                         });

TEST(NTPClientMessage, ConvertsBetweenTimestampsAndDates) {
  NTPClient client;
  sntp::WriteTimestamp(client.SNTPData, 40, kNtp2024 + 1, kHalfSecond);
  EXPECT_EQ(client.GetMilliSeconds(40), (uint64_t{kNtp2024} + 1) * 1000 + 500);
  EXPECT_EQ(client.TransmitTimestamp().time_since_epoch(), std::chrono::milliseconds((kUnix2024 + 1) * 1000 + 500));
  EXPECT_EQ(client.TransmitSecondsSince1970(), kUnix2024 + 2);

  // The fraction's milliseconds truncate: 2^32 - 1 units are 999 ms, not 1000.
  sntp::WriteTimestamp(client.SNTPData, 40, kNtp2024, 0xFFFF'FFFFu);
  EXPECT_EQ(client.GetMilliSeconds(40), uint64_t{kNtp2024} * 1000 + 999);

  // Writing goes through whole milliseconds: 0.25 s is exactly 2^30 units.
  client.TransmitTimestamp(NTPClient::Date(std::chrono::milliseconds(kUnix2024 * 1000 + 250)));
  Datagram expected = AnswerAt(kNtp2024, 0x4000'0000u);
  EXPECT_TRUE(std::equal(client.SNTPData.begin() + 40, client.SNTPData.end(), expected.begin() + 40));
  client.TransmitTimestamp(NTPClient::Date(std::chrono::milliseconds(kUnix2024 * 1000 + 1)));
  EXPECT_EQ(client.GetMilliSeconds(40), uint64_t{kNtp2024} * 1000 + 0);  // 4294967 units fall short of 1 ms
}

TEST(NTPClientMessage, ModeIsTheLowThreeBitsOfTheFirstByte) {
  using M = TimeManager::_Mode;
  const M expected[8] = {M::Unknown, M::SymmetricActive, M::SymmetricPassive, M::Client, M::Server, M::Broadcast, M::Unknown, M::Unknown};
  NTPClient client;
  for (int bits = 0; bits < 8; ++bits) {
    client.SNTPData[0] = static_cast<uint8_t>(0xF8 | bits);
    EXPECT_EQ(client.Mode(), expected[bits]) << bits;
  }
  for (uint8_t header : {0x1C, 0x24, 0xE4}) {
    client.SNTPData[0] = header;
    EXPECT_EQ(client.Mode(), M::Server) << int(header);
  }
  client.Initialize();
  EXPECT_EQ(client.Mode(), M::Client);
  EXPECT_EQ(client.SNTPData.size(), 48u);
}

struct Reply {
  const char* name;
  size_t length;
  uint8_t header;
};
class AcceptedReply : public TimeManagerTest, public ::testing::WithParamInterface<Reply> {};

TEST_P(AcceptedReply, IsTakenWhateverLeapVersionAndLength) {
  Reply reply = GetParam();
  sntp::Responder server(Always(AnswerAt(kNtp2024, 0, reply.length, reply.header)));
  ASSERT_NE(server.Start(), 0) << server.error();
  TimeManager::SetTimeServers({Local(server.port())});
  TimeManager::Init();
  ASSERT_TRUE(RunQueriesToEnd());
  EXPECT_TRUE(TimeManager::enabled());
  EXPECT_EQ(TimeManager::timestamp(), kUnix2024);
}

INSTANTIATE_TEST_SUITE_P(Table, AcceptedReply,
                         ::testing::Values(Reply{"Server60Bytes", 60, 0x24}, Reply{"Header1C", 48, 0x1C}, Reply{"Header24", 48, 0x24},
                                           Reply{"HeaderE4", 48, 0xE4}),
                         [](const auto& info) { return std::string(info.param.name); });

class RejectedReply : public TimeManagerTest, public ::testing::WithParamInterface<Reply> {};

TEST_P(RejectedReply, FailsTheAttemptAndTheNextHostGetsANormalRequest) {
  Reply reply = GetParam();
  sntp::Responder first(Always(AnswerAt(kNtp2024 + 100, 0, reply.length, reply.header)));
  sntp::Responder second(Always(AnswerAt(kNtp2024, 0)));
  ASSERT_NE(first.Start(), 0) << first.error();
  ASSERT_NE(second.Start(), 0) << second.error();
  TimeManager::SetTimeServers({Local(first.port()), Local(second.port())});
  TimeManager::Init();
  ASSERT_TRUE(RunQueriesToEnd());
  EXPECT_THAT(DesignEvents(), ::testing::ElementsAre("ServerTimes:Connect", "ServerTimes:ConnectSuccessFail:Invalid response from 127.0.0.1",
                                                     "ServerTimes:ConnectSuccess"));
  EXPECT_EQ(TimeManager::timestamp(), kUnix2024);
  ASSERT_EQ(second.requests().size(), 1u);
  EXPECT_EQ(second.requests()[0], ExpectedRequest());  // built afresh, not what the first host sent back
}

INSTANTIATE_TEST_SUITE_P(Table, RejectedReply,
                         ::testing::Values(Reply{"Server47Bytes", 47, 0x24}, Reply{"ClientMode", 48, 0x1B}, Reply{"BroadcastMode", 48, 0x25},
                                           Reply{"Empty", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeManagerTest, NoAnswerWithinTheLimitFailsWithReceiveTimeOut) {
  sntp::Responder silent([](const Datagram&) { return std::optional<Datagram>(); });
  sntp::Responder second(Always(AnswerAt(kNtp2024, 0)));
  ASSERT_NE(silent.Start(), 0) << silent.error();
  ASSERT_NE(second.Start(), 0) << second.error();
  TimeManager::SetTimeServers({Local(silent.port()), Local(second.port())});
  TimeManager::Init();
  // The lookup and the send have finished on their workers; one more frame starts the receive wait.
  ASSERT_TRUE(RunUntil([&] { return platform::tasks::CompletedCount() >= 2 && silent.requests().size() == 1; }));
  Frames(1);
  clock->SetFrameTime(2.9);
  Frames(1);
  EXPECT_EQ(DesignEvents().size(), 1u);  // still waiting
  clock->SetFrameTime(0.1);
  Frames(1);
  clock->SetFrameTime(0);
  ASSERT_TRUE(RunQueriesToEnd());
  EXPECT_THAT(DesignEvents(), ::testing::ElementsAre("ServerTimes:Connect", "ServerTimes:ConnectSuccessFail:ReceiveTimeOut", "ServerTimes:ConnectSuccess"));
  EXPECT_TRUE(TimeManager::enabled());
}

TEST_F(TimeManagerTest, AHostWithOnlyIPv6AddressesFailsWithCanntgetIpInfo) {
  sntp::Responder second(Always(AnswerAt(kNtp2024, 0)));
  ASSERT_NE(second.Start(), 0) << second.error();
  TimeManager::SetTimeServers({{"::1", 123}, Local(second.port())});
  TimeManager::Init();
  ASSERT_TRUE(RunQueriesToEnd());
  EXPECT_THAT(DesignEvents(), ::testing::ElementsAre("ServerTimes:Connect", "ServerTimes:ConnectSuccessFail:CanntgetIpInfo", "ServerTimes:ConnectSuccess"));
}

TEST_F(TimeManagerTest, WithBothHostsUnreachableEachFailureIsReportedInHostOrder) {
  TimeManager::Init();
  ASSERT_TRUE(RunQueriesToEnd());
  auto events = DesignEvents();
  ASSERT_EQ(events.size(), 3u) << ::testing::PrintToString(events);
  EXPECT_EQ(events[0], "ServerTimes:Connect");
  // A refused datagram gives the platform's message; where the refusal never arrives, the worker's
  // own limit ends the receive.
  for (int i : {1, 2})
    EXPECT_THAT(events[i], ::testing::AnyOf("ServerTimes:ConnectSuccessFail:Connection refused", "ServerTimes:ConnectSuccessFail:ReceiveTimeOut"));
  EXPECT_FALSE(TimeManager::enabled());
  EXPECT_EQ(TimeManager::timestamp(), 1'907'928'000);
}

// Keeps `workers` workers of the pool (all four by default) busy until released, so a task that
// finds none free waits in the queue.
struct BusyPool {
  std::promise<void> release;
  std::vector<platform::tasks::Task<int>> blockers;
  explicit BusyPool(int workers = 4) {
    std::shared_future<void> released = release.get_future().share();
    for (int i = 0; i < workers; ++i) blockers.push_back(platform::tasks::Run([released] {
      released.wait();
      return 0;
    }));
  }
};

TEST_F(TimeManagerTest, ALookupThatDoesNotCompleteInTimeFailsWithDomainTimeOut) {
  BusyPool busy;  // the lookups queue behind the busy workers
  TimeManager::Init();
  for (int host = 0; host < 2; ++host) {
    clock->SetFrameTime(3.0);
    Frames(1);
    clock->SetFrameTime(0);
    Frames(1);
  }
  EXPECT_THAT(DesignEvents(), ::testing::ElementsAre("ServerTimes:Connect", "ServerTimes:ConnectSuccessFail:DomainTimeOut",
                                                     "ServerTimes:ConnectSuccessFail:DomainTimeOut"));
  EXPECT_FALSE(QueriesRunning());
  // The abandoned lookups now run; their results land in slots nobody waits for any more.
  size_t done = platform::tasks::CompletedCount();
  busy.release.set_value();
  EXPECT_TRUE(RunUntil([&] { return platform::tasks::CompletedCount() >= done + 6; }));
  EXPECT_EQ(DesignEvents().size(), 3u);
}

TEST_F(TimeManagerTest, ASendThatDoesNotCompleteInTimeFailsWithSendTimeOut) {
  sntp::Responder server(Always(AnswerAt(kNtp2024, 0)));
  ASSERT_NE(server.Start(), 0) << server.error();
  TimeManager::SetTimeServers({Local(server.port())});
  // The lookup queues behind busy workers, so the routine is waiting for it when it finishes (a
  // lookup done before the routine looked would go straight on to the send, with a worker free).
  BusyPool three(3), one(1);
  TimeManager::Init();
  size_t started = platform::tasks::CompletedCount();
  one.release.set_value();
  // The lookup has finished but the routine has not seen it yet: no frame has run since.
  ASSERT_TRUE(RunUntilWithoutFrames([&] { return platform::tasks::CompletedCount() >= started + 2; }));
  BusyPool last(1);  // the worker that did the lookup
  Frames(1);  // the routine opens the socket and queues the send behind the busy workers
  clock->SetFrameTime(3.0);
  Frames(1);
  clock->SetFrameTime(0);
  EXPECT_THAT(DesignEvents(), ::testing::ElementsAre("ServerTimes:Connect", "ServerTimes:ConnectSuccessFail:SendTimeOut"));
  EXPECT_FALSE(QueriesRunning());
  // The queued send runs only now, on a socket the attempt has closed: nothing goes out.
  size_t done = platform::tasks::CompletedCount();
  three.release.set_value();
  last.release.set_value();
  ASSERT_TRUE(RunUntilWithoutFrames([&] { return platform::tasks::CompletedCount() >= done + 5; }));
  EXPECT_TRUE(server.requests().empty());
  EXPECT_FALSE(TimeManager::enabled());
}

// An answer held back until the test lets it go.
struct HeldAnswer {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  Datagram answer;
  sntp::AnswerFunction function() {
    return [released = released, answer = answer](const Datagram&) {
      released.wait();
      return std::optional<Datagram>(answer);
    };
  }
};

TEST_F(TimeManagerTest, ASecondInitDuringAQueryMakesOnlyTheNewerClientsAnswerCount) {
  HeldAnswer olderAnswer{.answer = AnswerAt(kNtp2024 + 100, 0)};
  HeldAnswer newerAnswer{.answer = AnswerAt(kNtp2024 + 200, 0)};
  sntp::Responder older(olderAnswer.function());
  sntp::Responder newer(newerAnswer.function());
  ASSERT_NE(older.Start(), 0) << older.error();
  ASSERT_NE(newer.Start(), 0) << newer.error();

  TimeManager::SetTimeServers({Local(older.port())});
  TimeManager::Init();
  auto first = TimeManager::currentClient();
  ASSERT_TRUE(RunUntil([&] { return older.requests().size() == 1; }));
  TimeManager::SetTimeServers({Local(newer.port())});  // the running query keeps its own list
  TimeManager::Init();
  EXPECT_NE(TimeManager::currentClient(), first);
  ASSERT_TRUE(RunUntil([&] { return newer.requests().size() == 1; }));

  // The older client's valid answer arrives first and changes nothing.
  olderAnswer.release.set_value();
  ASSERT_TRUE(RunUntil([&] { return engine::routines::RunningCount() == baseRoutines + 1; }));
  EXPECT_FALSE(TimeManager::enabled());
  EXPECT_EQ(TimeManager::timestamp(), 1'907'928'000);

  newerAnswer.release.set_value();
  ASSERT_TRUE(RunQueriesToEnd());
  EXPECT_TRUE(TimeManager::enabled());
  EXPECT_EQ(TimeManager::timestamp(), kUnix2024 + 200);
  EXPECT_THAT(DesignEvents(), ::testing::ElementsAre("ServerTimes:Connect", "ServerTimes:Connect", "ServerTimes:ConnectSuccess"));
  EXPECT_EQ(older.requests().size(), 1u);
}

}  // namespace
