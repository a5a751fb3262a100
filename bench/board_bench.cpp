// Memory that play leaves behind: a board of 15 objects (tubes and pieces from prefabs, each tube
// with a script component running a routine, a click listener and a tween) built and destroyed
// again, as a game's restart does. After a warm-up it reports what each cycle leaves behind in the
// process (resident set), in the native heap and in the managed heap after a full collection.
//
//   board_bench [cycles]      (10000 by default)
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/application.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"
#include "engine/ui/registration.h"
#include "platform/script_runtime.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "script/script_domain.h"
#include "script/script_runtime_manager.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace rt = platform::script;

namespace {

// Stored in the bundle under tubeKey as text, with the Button that kPiece lacks.
constexpr const char* kTube = R"({ "objects": [ { "name": "Tube", "components": [
  { "type": "LayoutNode", "sizeDelta": [116, 396] }, { "type": "Image" }, { "type": "Button" } ] } ] })";
constexpr const char* kPiece = R"({ "objects": [ { "name": "Piece", "components": [
  { "type": "LayoutNode", "sizeDelta": [84, 84] }, { "type": "Image", "raycastTarget": false } ] } ] })";

long RssBytes() {
  // The counts in statm are pages: total size first, then the resident part, so the first is read
  // only to reach the second. If the file can't be read, resident stays 0 and so does the result.
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  // For example, 5000 resident pages of 4096 bytes give 20480000 bytes.
  return resident * sysconf(_SC_PAGESIZE);
}

long NativeHeapBytes() {
  struct mallinfo2 info = mallinfo2();
  // Large blocks are mapped on their own and are missing from uordblks, so hblkhd is added to
  // count them too.
  return static_cast<long>(info.uordblks + info.hblkhd);
}

// All in bytes, and signed so that a shrinking heap gives a negative difference.
struct Figures {
  long rss, native, managed;
};

// Finds a parameterless method of the script class Board in the active domain. It ends the process
// when there is none, so callers use the result without a null check.
rt::Method* Method(const char* name) {
  rt::Method* m = rt::FindMethod(rt::FindClass(script::ActiveDomain().game(), "Board"), name, 0);
  if (!m) {
    std::fprintf(stderr, "the bench assembly has no Board.%s\n", name);
    std::exit(1);
  }
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number reads as 0 and ends in the usage message.
  long cycles = argc > 1 ? std::atol(argv[1]) : 10000;
  if (cycles <= 0) {
    std::fprintf(stderr, "usage: board_bench [cycles]\n");
    return 2;
  }
  std::string folder = test::MakeTempDir("gh-bench-board");
  engine::MainThread::BindToCurrentThread();
  engine::log::SetConsole(false);
  engine::FrameLoop::SetClock(std::make_unique<engine::ManualClock>(1.0 / 60));
  engine::Application::Facts facts;
  facts.packageFolder = folder;
  facts.dataFolder = folder + "/data";
  engine::Application::Configure(facts);
  engine::ui::RegisterUiComponents();
  RegisterSchedComponents();
  engine::SceneObject::Create("Boot")->AddComponent<CoroutineManager>();
  engine::FrameLoop::Step();

  const std::string tubeKey = "Assets/Resources/board/Tube.prefab", pieceKey = "Assets/Resources/board/Piece.prefab";
  test::WriteBundle(folder + "/board.ab", {{ScriptRuntimeManager::kAssemblyKey, test::ReadFile(GAMEHOST_BENCH_BOARD_DLL)},
                                           {tubeKey, kTube},
                                           {pieceKey, kPiece}});
  // The asset list joins the same three keys the bundle was written with, so the two must change
  // together.
  ResManager::PrepareForAb(std::string("http://127.0.0.1:9"),
                           {"board.ab", std::string(ScriptRuntimeManager::kAssemblyKey) + "," + tubeKey + "," + pieceKey, "1", "1", "", ""},
                           {"board.ab"});
  // Method looks in the active domain's game assembly, so the Board lookups come after this.
  ScriptRuntimeManager::Init(std::string("MainManager.Init"));

  // The cast is unchecked: the function type must match the managed signature, here no arguments
  // and no result, plus the trailing exception slot.
  auto thunk = [](rt::Method* m) { return rt::ThunkAs<void (*)(rt::Object**)>(rt::UnmanagedThunk(m)); };
  auto build = thunk(Method("Build")), clear = thunk(Method("Clear"));
  auto managed = rt::ThunkAs<int64_t (*)(rt::Object**)>(rt::UnmanagedThunk(Method("ManagedBytes")));
  auto call = [](void (*fn)(rt::Object**)) {
    rt::Object* exception = nullptr;
    fn(&exception);
    if (exception) {
      std::fprintf(stderr, "the board script threw\n");
      std::exit(1);
    }
  };
  // Ends with the board destroyed, so a measurement between cycles sees only what outlived it.
  // Without the last step, objects awaiting destruction would count as left behind.
  auto cycle = [&] {
    call(build);
    engine::FrameLoop::StepFrames(2);  // starts, routines and tweens run
    call(clear);
    engine::FrameLoop::Step();  // the destroys take place
  };
  auto measure = [&] {
    rt::Object* exception = nullptr;
    // Taken before the other two figures, so what ManagedBytes itself does to memory already shows
    // in them.
    long m = static_cast<long>(managed(&exception));
    return Figures{RssBytes(), NativeHeapBytes(), m};
  };

  // One-time growth such as filling caches should fall in here: 10000 cycles get 1000 of warm-up,
  // 50000 get 5000, and 500 still get 1000.
  const long warmUp = std::max(1000L, cycles / 10);
  for (long i = 0; i < warmUp; ++i) cycle();
  Figures before = measure();
  for (long i = 0; i < cycles; ++i) cycle();
  Figures after = measure();

  // Growth of 4096000 bytes over 10000 cycles prints as +409.6. A single late jump is spread thin,
  // while a steady leak keeps its size however many cycles run.
  auto per = [&](long a, long b) { return static_cast<double>(b - a) / static_cast<double>(cycles); };
  std::printf("board rebuilds: %ld after %ld of warm-up (15 objects each)\n", cycles, warmUp);
  std::printf("  resident set   %+9.1f bytes/cycle  (%ld -> %ld)\n", per(before.rss, after.rss), before.rss, after.rss);
  std::printf("  native heap    %+9.1f bytes/cycle  (%ld -> %ld)\n", per(before.native, after.native), before.native, after.native);
  std::printf("  managed heap   %+9.1f bytes/cycle  (%ld -> %ld)\n", per(before.managed, after.managed), before.managed, after.managed);
  // Read after the last Clear, so a count that rises with the number of cycles points to things
  // that survive it.
  std::printf("  live routines %zu, tweens %d, root objects %zu\n", engine::routines::RunningCount(), engine::tween::ActiveCount(),
              engine::SceneObject::Roots().size());
  return 0;
}
