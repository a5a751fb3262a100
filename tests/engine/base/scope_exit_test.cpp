// The scope guard runs its clean-up once on every way out: the scope's end, an exception, or
// early through Now().
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/base/scope_exit.h"

namespace {

TEST(ScopeExit, RunsOnceWhateverTheWayOut) {
  int runs = 0;
  { engine::ScopeExit guard([&] { ++runs; }); }
  EXPECT_EQ(runs, 1);

  try {
    engine::ScopeExit guard([&] { ++runs; });
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(runs, 2);

  {
    engine::ScopeExit guard([&] { ++runs; });
    guard.Now();
    EXPECT_EQ(runs, 3);
    guard.Now();
  }
  EXPECT_EQ(runs, 3) << "an early run is the only one";
}

}  // namespace
