// The script bridge: a script-to-host call beside a bare raw internal call and a plain C++
// indirect call, a call passing a string, a host-to-script callback through a converter wrapper
// beside the bare thunk, an await round trip through the frame loop, and what
// ScriptRuntimeManager::Init costs in time and memory. Run it with GAMEHOST_BENCH_SYMBOLS=1 for
// the cost of shipping the symbol file (scripts compiled without inlining).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <fstream>
#include <unistd.h>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "platform/script_runtime.h"
#include "res/res_manager.h"
#include "script/binding.h"
#include "script/callback_types.h"
#include "script/script_domain.h"
#include "script/script_runtime_manager.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace rt = platform::script;

namespace {

// Each script loop makes this many calls per entry, so the one host-to-script entry that starts it
// is spread over 1,000 crossings and hardly shows in the time per item.
constexpr int kCallsPerLoop = 1000;

// A volatile write has to happen, so the compiler cannot drop the body of Take as work without
// effect.
volatile float sink;
void Take(float a, int32_t b, engine::Vector3 v) { sink = a + static_cast<float>(b) + v.x + v.y + v.z; }
float Scale(float a) { return a * 0.5f + 1; }
size_t textBytes;
void TakeText(const std::string& s) { textBytes += s.size(); }

// Resident memory of the process in KiB. The second field of statm counts resident pages, so 300
// pages of 4,096 bytes give 300 * 4 = 1,200. If the file cannot be read, both fields stay 0 and so
// does the result.
long RssKiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the single set-up leaves for the benchmarks: the cost of Init, measured once, and the
// script methods looked up in advance so that no lookup falls inside a timed loop.
struct Setup {
  double initMs = 0;
  long initKiB = 0;
  rt::Method* loopRaw = nullptr;
  rt::Method* loopWrapped = nullptr;
  rt::Method* loopFast = nullptr;
  rt::Method* loopText = nullptr;
  rt::Method* loopRawScale = nullptr;
  rt::Method* loopFastScale = nullptr;
  rt::Method* yieldOnce = nullptr;
  rt::Method* framesWaited = nullptr;
  // Holds the script delegate through a handle, because the collector does not search this C++
  // heap object for references and a bare pointer would not keep the delegate alive.
  rt::GCHandle setter;
};

// The first caller builds everything and later callers get the same object. It is never deleted,
// so the handle in it is not released during static destruction. Benchmarks call this before their
// timed loop, except the Init one, which reports stored figures instead.
Setup& S() {
  static Setup* s = [] {
    auto* setup = new Setup;
    std::string folder = test::MakeTempDir("gh-bench-script");
    engine::MainThread::BindToCurrentThread();
    engine::log::SetConsole(false);
    engine::Application::Facts facts;
    facts.packageFolder = folder;
    facts.dataFolder = folder + "/data";
    engine::Application::Configure(facts);
    // GAMEHOST_BENCH_SYMBOLS=1 ships the symbol file, as the dev loop does: scripts are then
    // compiled without inlining.
    std::map<std::string, std::string> entries{{ScriptRuntimeManager::kAssemblyKey, test::ReadFile(GAMEHOST_BENCH_SCRIPTS_DLL)}};
    std::string assets = ScriptRuntimeManager::kAssemblyKey;
    if (const char* symbols = std::getenv("GAMEHOST_BENCH_SYMBOLS"); symbols && std::string(symbols) == "1") {
      entries[ScriptRuntimeManager::kSymbolsKey] = test::ReadFile(std::string(GAMEHOST_BENCH_SCRIPTS_DLL) + ".mdb");
      assets += std::string(",") + ScriptRuntimeManager::kSymbolsKey;
    }
    test::WriteBundle(folder + "/code.ab", entries);
    // One catalogue record of five lines (name, comma-separated assets, two numbers, no
    // dependencies) and the empty string after the last line break. The final argument lists
    // code.ab as shipped in the package, which is the folder WriteBundle has just written it to.
    ResManager::PrepareForAb(std::string("http://127.0.0.1:9"), {"code.ab", assets, "1", "1", "", ""}, {"code.ab"});
    // Read after the bundle is written and catalogued, so the difference covers Init alone. It is
    // growth of the whole process, not just of the script heap.
    long before = RssKiB();
    auto start = std::chrono::steady_clock::now();
    ScriptRuntimeManager::Init(std::string("MainManager.Init"));
    setup->initMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    setup->initKiB = RssKiB() - before;

    // The same two C++ functions are registered in several ways, so that differences between the
    // loops come from the path and not from the work. The names must be known before a loop that
    // calls them runs.
    rt::AddRawInternalCall("BenchCalls::RawTake", reinterpret_cast<const void*>(&Take));
    // Same thunk address as FastTake below; just the kind of registration differs, so comparing
    // those two loops gives the cost of the non-raw form.
    rt::AddInternalCall("BenchCalls::WrappedTake", reinterpret_cast<const void*>(&script::binding::Thunk<&Take>::Call));
    rt::AddRawInternalCall("BenchCalls::FastTake", reinterpret_cast<const void*>(&script::binding::Thunk<&Take>::Call));
    rt::AddRawInternalCall("BenchCalls::FastText", reinterpret_cast<const void*>(&script::binding::Thunk<&TakeText>::Call));
    rt::AddRawInternalCall("BenchCalls::RawScale", reinterpret_cast<const void*>(&Scale));
    rt::AddRawInternalCall("BenchCalls::FastScale", reinterpret_cast<const void*>(&script::binding::Thunk<&Scale>::Call));
    rt::Class* calls = rt::FindClass(script::ActiveDomain().game(), "BenchCalls");
    setup->loopRaw = rt::FindMethod(calls, "LoopRaw", 1);
    setup->loopWrapped = rt::FindMethod(calls, "LoopWrapped", 1);
    setup->loopFast = rt::FindMethod(calls, "LoopFast", 1);
    setup->loopText = rt::FindMethod(calls, "LoopText", 1);
    setup->loopRawScale = rt::FindMethod(calls, "LoopRawScale", 1);
    setup->loopFastScale = rt::FindMethod(calls, "LoopFastScale", 1);
    setup->yieldOnce = rt::FindMethod(calls, "YieldOnce", 0);
    setup->framesWaited = rt::FindMethod(calls, "FramesWaited", 0);
    setup->setter = rt::GCHandle(rt::Invoke(rt::FindMethod(calls, "Setter", 0), nullptr, nullptr));
    return setup;
  }();
  return *s;
}

// Enters the script loop once per iteration and counts the calls made inside it, so the rate
// reported is per script-to-host call.
void RunLoop(benchmark::State& state, rt::Method* loop) {
  int n = kCallsPerLoop;
  void* args[] = {&n};
  // An unmanaged thunk takes the method's own arguments plus a trailing out pointer for a thrown
  // exception, which is why the signature has one parameter more than the script method.
  auto thunk = rt::ThunkAs<void (*)(int32_t, rt::Object**)>(rt::UnmanagedThunk(loop));
  for (auto _ : state) {
    rt::Object* exception = nullptr;
    thunk(n, &exception);
    if (exception) state.SkipWithError("the loop threw");
  }
  (void)args;
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void BM_CppIndirectCall(benchmark::State& state) {
  // The pointer itself is volatile, so it is loaded anew for each call and the compiler cannot
  // inline Take.
  void (*volatile fn)(float, int32_t, engine::Vector3) = &Take;
  engine::Vector3 v{1, 2, 3};
  for (auto _ : state)
    for (int i = 0; i < kCallsPerLoop; ++i) fn(0.5f, i, v);
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}
BENCHMARK(BM_CppIndirectCall);

void BM_CppIndirectCallNumber(benchmark::State& state) {
  float (*volatile fn)(float) = &Scale;
  for (auto _ : state) {
    float f = 0;
    // Each result feeds the next argument (f goes 0, 1, 2.5, 4.75), so the calls form a chain and
    // cannot overlap or be folded together.
    for (int i = 0; i < kCallsPerLoop; ++i) f += fn(f);
    benchmark::DoNotOptimize(f);
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}
BENCHMARK(BM_CppIndirectCallNumber);

void BM_ScriptToHostRawInternalCallNumber(benchmark::State& state) { RunLoop(state, S().loopRawScale); }
BENCHMARK(BM_ScriptToHostRawInternalCallNumber);

// Runs the same Scale as the raw loop above, but through the binding thunk; the excess over that
// loop is the bridge's share for one float in and one out.
void BM_ScriptToHostBridgedFastNumber(benchmark::State& state) { RunLoop(state, S().loopFastScale); }
BENCHMARK(BM_ScriptToHostBridgedFastNumber);

void BM_ScriptToHostRawInternalCall(benchmark::State& state) { RunLoop(state, S().loopRaw); }
BENCHMARK(BM_ScriptToHostRawInternalCall);

void BM_ScriptToHostBridgedFast(benchmark::State& state) { RunLoop(state, S().loopFast); }
BENCHMARK(BM_ScriptToHostBridgedFast);

void BM_ScriptToHostBridgedWrapped(benchmark::State& state) { RunLoop(state, S().loopWrapped); }
BENCHMARK(BM_ScriptToHostBridgedWrapped);

void BM_ScriptToHostBridgedString(benchmark::State& state) { RunLoop(state, S().loopText); }
BENCHMARK(BM_ScriptToHostBridgedString);

void BM_HostToScriptBareThunk(benchmark::State& state) {
  rt::Object* delegate = S().setter.get();
  // The delegate's own Invoke method is compiled to a thunk, so the delegate object is passed as
  // the first argument, ahead of the float.
  auto thunk = rt::ThunkAs<void (*)(rt::Object*, float, rt::Object**)>(rt::UnmanagedThunk(rt::DelegateInvokeMethod(rt::ClassOf(delegate))));
  for (auto _ : state) {
    rt::Object* exception = nullptr;
    // The object is fetched from its handle on each pass, so that fetch is part of the time
    // measured.
    thunk(S().setter.get(), 0.25f, &exception);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostToScriptBareThunk);

void BM_HostToScriptConverterWrapper(benchmark::State& state) {
  // The wrapper is made once, outside the loop, so the figure is the cost of calling it and not of
  // converting the delegate.
  auto setter = script::ActiveDomain().callbacks().FromDelegate<script::TweenFloatSetter>(S().setter.get());
  for (auto _ : state) setter(0.25f);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostToScriptConverterWrapper);

// Starts an `await Task.Yield()` and steps frames until its continuation has run; frames_waited
// is how many frames that took (the continuation runs from the next frame's queue).
void BM_AwaitYieldRoundTrip(benchmark::State& state) {
  S();
  engine::FrameLoop::SetClock(std::make_unique<engine::ManualClock>());
  long frames = 0, waited = 0;
  for (auto _ : state) {
    rt::Invoke(S().yieldOnce, nullptr, nullptr);
    // The bound ends a pass whose continuation never reports; such a pass adds 1,000 to frames and
    // nothing to waited.
    for (int i = 0; i < 1000; ++i) {
      // The result comes back as a boxed integer, so it is copied out of the box at once. A
      // negative value means the continuation has not run yet. Polling precedes stepping: if the
      // first poll is negative and the second returns 1, one frame was stepped and both totals
      // grow by 1.
      int32_t w = *static_cast<int32_t*>(rt::Unbox(rt::Invoke(S().framesWaited, nullptr, nullptr)));
      if (w >= 0) {
        waited += w;
        break;
      }
      engine::FrameLoop::Step();
      ++frames;
    }
  }
  state.counters["frames_stepped"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
  state.counters["frames_waited"] = static_cast<double>(waited) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AwaitYieldRoundTrip);

// Init runs once per process, inside S(), so the loop merely reads the stored figure and the
// counters carry the result. The time the library prints for this benchmark is not the cost of
// Init.
void BM_ScriptRuntimeManagerInit(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(S().initMs);
  state.counters["init_ms"] = S().initMs;
  state.counters["init_MiB"] = static_cast<double>(S().initKiB) / 1024.0;
}
BENCHMARK(BM_ScriptRuntimeManagerInit)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
