#pragma once
// Lowers this process's limit of open files for the life of the object, then restores it (each
// test case runs in its own process, so nothing else is affected).
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

namespace test {

// How many descriptors the process has open now.
inline rlim_t OpenDescriptors() {
  rlim_t count = 0;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
    ++count;
  return count > 0 ? count - 1 : 0;  // the listing's own descriptor
}

// A limit under which no further file can be opened: new descriptors take the lowest free number,
// and the limit refuses every number from itself on.
inline rlim_t NoDescriptorLeft() {
  const int lowestFree = dup(0);
  if (lowestFree >= 0) close(lowestFree);
  return lowestFree >= 0 ? static_cast<rlim_t>(lowestFree) : 0;
}

class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t limit) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ok_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  bool ok() const { return ok_; }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

}  // namespace test
