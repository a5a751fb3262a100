// The enumerator adaptor: a script IEnumerator runs as a frame routine. Yielding null waits a
// frame, a Wait waits that much game time, a nested IEnumerator runs to its end first, a
// RoutineHandle waits for that routine; anything else waits a frame. A routine belongs to the
// component it was started on: one started on the scheduler runs until it ends or is removed,
// whatever script components its iterator holds; one a script component starts on itself stops
// with that component. An enumerator already running as a routine is refused.
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/contain.h"
#include "engine/routine.h"
#include "script/binding.h"
#include "script/component_adaptor.h"
#include "script/script_domain.h"

namespace script {

namespace {

// Whatever ends a script routine (its last step, a stop, its component destroyed, a failure),
// its iterator is disposed, so the routine's finally and using blocks run. A failure there is
// logged and goes no further: the routine is ending anyway.
struct DisposeOnEnd {
  const ScriptObject& enumerator;
  ~DisposeOnEnd() {
    ScriptDomain* domain = ActiveDomainOrNull();
    if (!domain || !enumerator) return;
    engine::Contain("Dispose", "a script routine", [&] { domain->DisposeEnumerator(enumerator.get()); });
  }
};

// The enumerators running as routines now. One enumerator runs in one routine at a time: a second
// routine would step it from inside its own running step, which the iterator answers by ending,
// and so would end both.
std::vector<ScriptObject>& RunningEnumerators() {
  static auto* running = new std::vector<ScriptObject>;
  return *running;
}

// Marks an enumerator as running for the life of its routine; fails when it runs already.
class RunningClaim {
 public:
  explicit RunningClaim(ScriptObject enumerator) : enumerator_(std::move(enumerator)) {
    auto& running = RunningEnumerators();
    if (std::find(running.begin(), running.end(), enumerator_) != running.end())
      throw std::logic_error("this enumerator runs as a routine already; an enumerator can run in one routine at a time (make a "
                             "new one by calling its method again)");
    running.push_back(enumerator_);
  }
  RunningClaim(RunningClaim&& other) noexcept : enumerator_(std::exchange(other.enumerator_, {})) {}
  RunningClaim(const RunningClaim&) = delete;
  RunningClaim& operator=(const RunningClaim&) = delete;
  ~RunningClaim() {
    if (!enumerator_) return;
    auto& running = RunningEnumerators();
    if (auto it = std::find(running.begin(), running.end(), enumerator_); it != running.end()) running.erase(it);
  }
  const ScriptObject& enumerator() const { return enumerator_; }

 private:
  ScriptObject enumerator_;
};

engine::Routine Run(RunningClaim claim) {
  enum class Wait { Frame, Seconds, Nested, Routine, End };
  const ScriptObject& enumerator = claim.enumerator();
  DisposeOnEnd dispose{enumerator};
  for (;;) {
    ScriptDomain& domain = ActiveDomain();
    Wait wait = Wait::Frame;
    float seconds = 0;
    ScriptObject nested;
    engine::RoutineHandle other;
    {
      // Managed references stay on the C++ stack only inside this block (the routine's frame is
      // heap memory the collector does not scan).
      ScriptRef current = nullptr;
      if (!domain.StepEnumerator(enumerator.get(), &current)) {
        wait = Wait::End;
      } else if (current) {
        rt::Class* klass = rt::ClassOf(current);
        if (klass == domain.waitClass()) {
          wait = Wait::Seconds;
          seconds = domain.WaitSeconds(current);
        } else if (klass == domain.routineHandleClass()) {
          wait = Wait::Routine;
          other = binding::Marshal<engine::RoutineHandle>::In(domain.RoutineHandleValue(current));
        } else if (rt::IsAssignableTo(klass, domain.enumeratorClass())) {
          wait = Wait::Nested;
          nested = ScriptObject(current);
        }
      }
    }
    switch (wait) {
      case Wait::End: co_return;
      case Wait::Frame: co_await engine::NextFrame{}; break;
      case Wait::Seconds: co_await engine::Wait{seconds}; break;
      case Wait::Routine: co_await other; break;
      case Wait::Nested: co_await Run(RunningClaim(std::move(nested))); break;
    }
  }
}

}  // namespace

engine::Routine RoutineFromScript(ScriptRef enumerator) {
  if (!enumerator) throw NullReferenceError("the routine is null");
  ScriptDomain& domain = ActiveDomain();
  if (!domain.FindAdaptor("System.Collections.IEnumerator"))
    throw NotSupportedError("script routines need the enumerator adaptor, which is not registered");
  if (!rt::IsAssignableTo(rt::ClassOf(enumerator), domain.enumeratorClass())) throw InvalidCastError("the routine is no IEnumerator");
  return Run(RunningClaim(ScriptObject(enumerator)));
}

}  // namespace script
