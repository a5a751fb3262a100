#pragma once
// A measurement run in a child process of its own: the host keeps its state (catalogue, queue,
// engine) for the process and never clears it, so each run starts from a fresh one. The child
// hands its figures (a plain struct) back through a pipe; the parent adds the child's peak
// resident set. A child that dies hands back value-initialised figures.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <type_traits>

namespace bench {

template <class Figures>
struct ChildFigures {
  Figures figures{};
  double peakBytes = 0;
};

template <class Measure>
auto MeasureInChild(Measure&& measure) {
  using Figures = decltype(measure());
  static_assert(std::is_trivially_copyable_v<Figures>);
  ChildFigures<Figures> result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const Figures f = measure();
    (void)!write(fds[1], &f, sizeof f);
    _exit(0);
  }
  close(fds[1]);
  if (read(fds[0], &result.figures, sizeof result.figures) != static_cast<ssize_t>(sizeof result.figures)) result.figures = {};
  close(fds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  return result;
}

}  // namespace bench
