#pragma once
// File permissions hold even for a test that runs as root: root's capabilities that bypass them
// are dropped from this process (each test case runs in its own process, so nothing else is
// affected). Without root, permissions hold anyway.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace test {

inline bool HonourFilePermissions() {
  if (geteuid() != 0) return true;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE}) {
    data[cap / 32].effective &= ~(1u << (cap % 32));
  }
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace test
