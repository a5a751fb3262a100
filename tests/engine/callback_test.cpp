/*
 * Checks when two callbacks count as equal and how a null one behaves. Equality rests on identity,
 * not on what the code does: function and receiver for plain and bound functions, a key of its own
 * for each wrapped closure, or a target and number chosen by the caller.
 */
#include "engine/callback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = engine::Callback<void()>;
using Handler = engine::Callback<void(int)>;

// Both functions do nothing, so only their addresses tell them apart.
void FreeA() {}
void FreeB() {}

// Tick and Tock have the same body, so a comparison can only tell them apart by which member was
// bound.
struct Receiver {
  int calls = 0;
  void Tick() { ++calls; }
  void Tock() { ++calls; }
};

// Made by one function, so every closure it returns has the same lambda type.
Action MakeClosure(int* counter) {
  return Action::from([counter] { ++*counter; });
}

TEST(Callback, EqualityIsSameFunctionOnSameReceiver) {
  Receiver r1, r2;
  int n = 0;
  const Action closureA = MakeClosure(&n);
  const Action closureB = MakeClosure(&n);  // same lambda type, another closure
  // Each lambda expression has its own type, even when the text is the same.
  const Action lambdaOne = Action::from([] {});
  const Action lambdaTwo = Action::from([] {});
  const Action copyOfA = closureA;
  // Only its address matters, as the receiver half of a chosen identity.
  const int target = 0;

  struct Case {
    std::string what;
    Action a, b;
    bool equal;
  };
  // A copy keeps the identity of its original, so closureA equals copyOfA, while closureB was
  // wrapped separately and differs although its type and counter are the same.
  const std::vector<Case> cases = {
      {"same free function", Action(&FreeA), Action(&FreeA), true},
      {"two free functions", Action(&FreeA), Action(&FreeB), false},
      {"same member, same receiver", Action::bind(&r1, &Receiver::Tick), Action::bind(&r1, &Receiver::Tick), true},
      {"same member, other receiver", Action::bind(&r1, &Receiver::Tick), Action::bind(&r2, &Receiver::Tick), false},
      {"other member, same receiver", Action::bind(&r1, &Receiver::Tick), Action::bind(&r1, &Receiver::Tock), false},
      {"closure and its copy", closureA, copyOfA, true},
      {"two closures of one lambda type", closureA, closureB, false},
      {"two lambdas of different types", lambdaOne, lambdaTwo, false},
      {"closure and free function", closureA, Action(&FreeA), false},
      {"same chosen identity", Action::withIdentity(&target, 7, [] {}), Action::withIdentity(&target, 7, [] {}), true},
      {"other chosen method", Action::withIdentity(&target, 7, [] {}), Action::withIdentity(&target, 8, [] {}), false},
      {"other chosen receiver", Action::withIdentity(&target, 7, [] {}), Action::withIdentity(&n, 7, [] {}), false},
      {"null and null", Action(), Action(nullptr), true},
      {"null and a free function", Action(), Action(&FreeA), false},
      {"null and a closure", Action(), closureA, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.what;
    // The swapped comparison makes sure that equality is symmetric, also between different kinds
    // of callback.
    EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (swapped)";
  }
}

TEST(Callback, ClosuresOfOneTypeStayDistinctAcrossSignatures) {
  // Each signature is its own class template instance; keys must still never repeat.
  int n = 0;
  // Both calls return closures of one type over the same n, so nothing but the wrapping can make a
  // and b differ.
  auto make = [&n] { return [&n] { ++n; }; };
  Action a = Action::from(make());
  Action b = Action::from(make());
  EXPECT_FALSE(a == b);
  Handler h1 = Handler::from([](int) {});
  Handler h2 = Handler::from([](int) {});
  EXPECT_FALSE(h1 == h2);
  a();
  b();
  EXPECT_EQ(n, 2);
}

TEST(Callback, NullComparesToNullptrAndIsFalse) {
  Action none;
  EXPECT_TRUE(none == nullptr);
  EXPECT_FALSE(static_cast<bool>(none));
  Receiver r;
  Action bound = Action::bind(&r, &Receiver::Tick);
  EXPECT_FALSE(bound == nullptr);
  bound();
  EXPECT_EQ(r.calls, 1);
}

}  // namespace
