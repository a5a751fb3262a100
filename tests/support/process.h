#pragma once
// Child processes for tests and benchmarks that run the gamehost binary.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace test {

// Starts args[0] with the arguments; stdout and stderr go to the named files (kept as they are
// when a name is empty).
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& stdoutFile = "", const std::string& stderrFile = "") {
  pid_t pid = fork();
  if (pid == 0) {
    auto redirect = [](const std::string& file, int target) {
      if (file.empty()) return;
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, target);
    };
    redirect(stdoutFile, 1);
    // Both to one file: one open file, one offset, or each would write over the other's lines.
    if (stderrFile.empty() && !stdoutFile.empty()) {
      dup2(1, 2);
    } else {
      redirect(stderrFile, 2);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The child's exit code; -1 when it did not exit normally.
inline int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The first "http://127.0.0.1:<port>" in a text (what `gamehost serve` prints), or "".
inline std::string FindLocalUrl(const std::string& text) {
  const std::string prefix = "http://127.0.0.1:";
  size_t at = text.find(prefix);
  if (at == std::string::npos) return "";
  size_t end = at + prefix.size();
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end > at + prefix.size() ? text.substr(at, end - at) : "";
}

}  // namespace test
