// Frame scheduler costs beside their floor: the same number of plain indirect calls; and what
// destroying costs when much else is alive.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "sched/coroutine_manager.h"

// Counts heap allocations, so the figures show that a resume or a tick allocates nothing.
std::atomic<long> allocations{0};
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // the pair below is a matched replacement
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kCount = 10000;

// Reports heap allocations per iteration of the timed loop.
struct AllocationCounter {
  benchmark::State& state;
  long start = allocations.load();
  ~AllocationCounter() { state.counters["allocs_per_iter"] = static_cast<double>(allocations.load() - start) / static_cast<double>(state.iterations()); }
};

int counter = 0;

engine::Routine EveryFrame() {
  for (;;) {
    ++counter;
    co_await engine::NextFrame{};
  }
}

// One frame with 10,000 routines waiting for the next frame (plus the scheduler's own work).
void BM_FrameWith10kRoutines(benchmark::State& state) {
  static engine::Component* owner = [] {
    engine::log::SetConsole(false);
    engine::FrameLoop::SetClock(std::make_unique<engine::ManualClock>(1.0 / 60));
    auto* c = engine::SceneObject::Create("bench")->AddComponent<engine::Component>();
    for (int i = 0; i < kCount; ++i) c->StartRoutine(EveryFrame());
    return c;
  }();
  benchmark::DoNotOptimize(owner);
  AllocationCounter count{state};
  for (auto _ : state) engine::FrameLoop::Step();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_FrameWith10kRoutines);

struct Ticker {
  int ticks = 0;
  void Tick() { ++ticks; }
};

// One tick pass over 10,000 second timers.
void BM_TickPass10kTimers(benchmark::State& state) {
  static std::vector<Ticker> tickers(kCount);
  static bool once = [] {
    for (auto& t : tickers) CoroutineManager::AddSecondTimer(Action::bind(&t, &Ticker::Tick));
    return true;
  }();
  benchmark::DoNotOptimize(once);
  AllocationCounter count{state};
  for (auto _ : state) CoroutineManager::TickPass();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TickPass10kTimers);

engine::Routine WaitsLong() { co_await engine::Wait{1e9f}; }

// Destroying 5,000 components that own a routine each while 100,000 other routines are alive: the
// cost should follow the 5,000, not the 100,000.
void BM_Destroy5kRoutineOwnersAmong100kRoutines(benchmark::State& state) {
  static bool others = [] {
    engine::log::SetConsole(false);
    auto* holder = engine::SceneObject::Create("holder")->AddComponent<engine::Component>();
    for (int i = 0; i < 100000; ++i) holder->StartRoutine(WaitsLong());
    return true;
  }();
  benchmark::DoNotOptimize(others);
  for (auto _ : state) {
    state.PauseTiming();
    auto* owners = engine::SceneObject::Create("owners");
    for (int i = 0; i < 5000; ++i) owners->AddComponent<engine::Component>()->StartRoutine(WaitsLong());
    state.ResumeTiming();
    engine::SceneObject::DestroyImmediate(owners);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_Destroy5kRoutineOwnersAmong100kRoutines)->Unit(benchmark::kMillisecond);

// Destroying N objects (one component each) at the end of one frame: linear in N.
void BM_DestroyObjectsInOneFrame(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  std::vector<engine::SceneObject*> objects(static_cast<size_t>(n));
  for (auto _ : state) {
    state.PauseTiming();
    for (auto& g : objects) {
      g = engine::SceneObject::Create("doomed");
      g->AddComponent<engine::Component>();
    }
    state.ResumeTiming();
    for (auto* g : objects) engine::SceneObject::Destroy(g);
    engine::world::DestroyPending();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyObjectsInOneFrame)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

// The floor: 10,000 plain indirect calls through std::function.
void BM_Floor10kIndirectCalls(benchmark::State& state) {
  std::vector<Ticker> tickers(kCount);
  std::vector<std::function<void()>> calls;
  for (auto& t : tickers) calls.emplace_back([&t] { t.Tick(); });
  for (auto _ : state)
    for (auto& call : calls) call();
  benchmark::DoNotOptimize(tickers.data());
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Floor10kIndirectCalls);

// The floor for coroutines: 10,000 bare resumes of suspended coroutine handles.
struct Bare {
  struct promise_type {
    Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> h;
};
Bare BareLoop() {
  for (;;) {
    ++counter;
    co_await std::suspend_always{};
  }
}
void BM_Floor10kBareResumes(benchmark::State& state) {
  std::vector<std::coroutine_handle<Bare::promise_type>> handles;
  for (int i = 0; i < kCount; ++i) handles.push_back(BareLoop().h);
  for (auto _ : state)
    for (auto h : handles) h.resume();
  for (auto h : handles) h.destroy();
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Floor10kBareResumes);

}  // namespace

BENCHMARK_MAIN();
