// Frame pacing: 600 frames of an empty frame loop at 60 frames per second on the real clock, with
// a little work per frame (about a millisecond, like a light game screen). Prints the wall time of
// the 600 frames against the 10.0 s they should take, and the rate, over several runs.
//
//   frame_pacing_bench [--runs N] [--frames N] [--work-us N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/application.h"
#include "engine/frame_loop.h"

namespace {

// Busy work rather than a sleep: a sleep would end late and hide what the clock does.
void Work(std::chrono::microseconds amount) {
  auto until = std::chrono::steady_clock::now() + amount;
  while (std::chrono::steady_clock::now() < until) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5, frames = 600;
  long workUs = 1000;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--frames")) frames = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--work-us")) workUs = std::atol(argv[i + 1]);
  }
  engine::Application::SetTargetFrameRate(60);
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Components, [workUs] { Work(std::chrono::microseconds(workUs)); });
  std::printf("%d frames at 60 fps (should take %.3f s), %ld us of work a frame\n", frames, frames / 60.0, workUs);
  for (int run = 0; run < runs; ++run) {
    engine::FrameLoop::SetClock(std::make_unique<engine::RealClock>());
    engine::FrameLoop::Step();  // the first frame starts the grid
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) engine::FrameLoop::Step();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("run %d: %.3f s, %.2f fps, %+.2f%%\n", run + 1, seconds, frames / seconds, (seconds / (frames / 60.0) - 1) * 100);
  }
  return 0;
}
