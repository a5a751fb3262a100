// The enumerator adaptor: a script IEnumerator runs as a frame routine. Yielding null waits a
// frame, a Wait waits that much game time, a nested IEnumerator runs to its end first, a
// RoutineHandle waits for that routine; anything else waits a frame.
#include "engine/routine.h"
#include "script/binding.h"
#include "script/component_adaptor.h"
#include "script/script_domain.h"

namespace script {

namespace {

// The script component an iterator method belongs to (the compiler keeps its `this` in a field of
// the iterator), so a routine of a component stops with it wherever it was started.
engine::ObjectId OwnerComponent(ScriptDomain& domain, ScriptRef enumerator) {
  rt::Class* klass = rt::ClassOf(enumerator);
  for (const auto& field : rt::InstanceFields(klass)) {
    if (!rt::IsAssignableTo(field.type, domain.scriptComponentClass())) continue;
    ScriptRef owner = nullptr;
    rt::GetField(enumerator, field.field, &owner);
    if (uint64_t handle = domain.HandleOf(owner)) return {static_cast<uint32_t>(handle), static_cast<uint32_t>(handle >> 32)};
  }
  return {};
}

engine::Routine Run(ScriptObject enumerator, engine::ObjectId owner) {
  enum class Wait { Frame, Seconds, Nested, Routine, End };
  for (;;) {
    if (owner && !engine::Resolve(owner)) co_return;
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
      case Wait::End:
        domain.DisposeEnumerator(enumerator.get());
        co_return;
      case Wait::Frame: co_await engine::NextFrame{}; break;
      case Wait::Seconds: co_await engine::Wait{seconds}; break;
      case Wait::Routine: co_await other; break;
      case Wait::Nested: co_await Run(std::move(nested), owner); break;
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
  return Run(ScriptObject(enumerator), OwnerComponent(domain, enumerator));
}

}  // namespace script
