#include "engine/routine.h"

#include <algorithm>
#include <queue>
#include <unordered_map>

#include "engine/contain.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/base/slot_table.h"
#include "engine/time.h"

namespace engine {
namespace routines {
namespace {

// Kept small: the per-frame walk touches one slot per resumed routine.
struct Slot {
  Routine::Handle h;
  uint32_t generation = 1;
  bool live = false;
  bool resuming = false;
  bool stopRequested = false;
  bool awaited = false;  // has an entry in Scheduler::waiters
  uint32_t ownedAt = 0;  // its place in Scheduler::owned[owner]
  ObjectId owner;
  RoutineHandle nested;  // the nested routine this one awaits; it stops with this one
};

struct TimedWait {
  double due;
  uint64_t order;
  RoutineHandle who;
  bool operator>(const TimedWait& o) const { return due != o.due ? due > o.due : order > o.order; }
};

struct Polled {
  RoutineHandle who;
  std::function<bool()> predicate;
};

// All scheduler state; lists are reused from frame to frame so a resume allocates nothing.
struct Scheduler {
  SlotTable<Slot> slots;
  std::vector<RoutineHandle> resuming;
  // Next-frame waits made before this frame began; those made during the frame wait for the next.
  std::vector<RoutineHandle> dueThisFrame;
  std::priority_queue<TimedWait, std::vector<TimedWait>, std::greater<>> timed;
  std::vector<Polled> polled, polling;
  std::vector<RoutineHandle> ready;
  std::unordered_map<uint32_t, std::vector<RoutineHandle>> waiters;  // slot -> routines waiting for it to end
  // Each owner's routines (slot indices, in no particular order), so stopping them touches only them.
  std::unordered_map<ObjectId, std::vector<uint32_t>> owned;
  uint64_t order = 0;
  uint64_t firstOrderThisFrame = 0;  // timed waits from this order on were made during this frame
  size_t polledBeforeThisFrame = 0;
  size_t running = 0;
};

Scheduler& S() {
  static Scheduler* s = new Scheduler;  // lives for the process, like every routine
  return *s;
}

bool Live(RoutineHandle r) {
  auto& s = S();
  const Slot* slot = s.slots.Find(r.slot, r.generation);
  return slot && slot->live;
}

void Disown(ObjectId owner, uint32_t at) {
  auto& s = S();
  auto it = s.owned.find(owner);
  auto& list = it->second;
  list[at] = list.back();
  s.slots[list[at]].ownedAt = at;
  list.pop_back();
  if (list.empty()) s.owned.erase(it);
}

void Finish(uint32_t index) {
  auto& s = S();
  const Slot& slot = s.slots[index];
  const Routine::Handle h = slot.h;
  const bool awaited = slot.awaited;
  const ObjectId owner = slot.owner;
  const RoutineHandle nested = slot.nested;
  Disown(owner, slot.ownedAt);
  s.slots.Release(index);
  if (awaited) {
    auto node = s.waiters.extract(index);
    for (RoutineHandle w : node.mapped()) s.ready.push_back(w);
  }
  --s.running;
  // A nested routine is part of the routine that awaits it: it ends with it, and so on down.
  Stop(nested);
  // Last, once the slot is free: ending a routine's frame runs the destructors of what it holds,
  // and a script routine's cleanup (its finally blocks) may start or stop routines, this one too.
  if (h.promise().error) LogFailure("Routine", {}, h.promise().error);
  h.destroy();
}

void Resume(RoutineHandle r) {
  if (!Live(r)) return;
  auto& s = S();
  Routine::Handle h = s.slots[r.slot].h;
  s.slots[r.slot].resuming = true;
  h.resume();
  Slot& after = s.slots[r.slot];  // the vector may have grown during the step
  after.resuming = false;
  if (h.done() || after.stopRequested) Finish(r.slot);
}

RoutineHandle StartOwned(ObjectId owner, Routine routine) {
  auto& s = S();
  if (!routine) return {};
  uint32_t index = s.slots.Acquire();
  Slot& slot = s.slots[index];
  slot.h = routine.release();
  slot.h.promise().slot = index;
  slot.h.promise().generation = slot.generation;
  slot.owner = owner;
  slot.live = true;
  auto& list = s.owned[owner];
  slot.ownedAt = static_cast<uint32_t>(list.size());
  list.push_back(index);
  ++s.running;
  RoutineHandle handle{index, slot.generation};
  Resume(handle);
  return handle;
}

}  // namespace

RoutineHandle Start(Component* owner, Routine routine) {
  if (!owner) {
    log::Error("A routine can only be started on a live component");
    return {};
  }
  return StartOwned(owner->id(), std::move(routine));
}

RoutineHandle StartNested(uint32_t parentSlot, Routine routine) {
  RoutineHandle nested = StartOwned(S().slots[parentSlot].owner, std::move(routine));
  // The parent is suspending on it now (if it has not ended already in its first step).
  if (Live(nested)) S().slots[parentSlot].nested = nested;
  return nested;
}

void Stop(RoutineHandle handle) {
  if (!Live(handle)) return;
  Slot& slot = S().slots[handle.slot];
  if (slot.resuming)
    slot.stopRequested = true;  // a routine stopping itself (or its caller) ends once its step returns
  else
    Finish(handle.slot);
}

void StopAllOwnedBy(ObjectId owner) {
  auto& s = S();
  auto it = s.owned.find(owner);
  if (it == s.owned.end()) return;
  // Taken first: each stop may end others (nested ones) or start new ones.
  std::vector<RoutineHandle> stopping;
  stopping.reserve(it->second.size());
  for (uint32_t i : it->second) stopping.push_back({i, s.slots[i].generation});
  for (RoutineHandle r : stopping) Stop(r);
}

bool IsRunning(RoutineHandle handle) { return Live(handle); }
size_t RunningCount() { return S().running; }

RoutineHandle CurrentHandle(uint32_t slot) { return {slot, S().slots[slot].generation}; }

void WaitUntilTime(uint32_t slot, double gameTime) {
  auto& s = S();
  // A wait can never be due before the frame it was made in (keeps the watermark in ResumeDue exact).
  const double now = Time::timeAsDouble();
  if (!(gameTime >= now)) gameTime = now;  // negative or NaN seconds: the next frame
  s.timed.push({gameTime, s.order++, CurrentHandle(slot)});
}

void WaitPredicate(uint32_t slot, std::function<bool()> predicate) {
  S().polled.push_back({CurrentHandle(slot), std::move(predicate)});
}

bool WaitForRoutine(uint32_t slot, RoutineHandle other) {
  if (!Live(other)) return false;
  auto& s = S();
  s.slots[other.slot].awaited = true;
  s.waiters[other.slot].push_back(CurrentHandle(slot));
  return true;
}

void MakeReady(RoutineHandle who) { S().ready.push_back(who); }

void BeginFrame() {
  auto& s = S();
  s.dueThisFrame.clear();
  s.dueThisFrame.swap(detail::NextFrameList());
  s.firstOrderThisFrame = s.order;
  s.polledBeforeThisFrame = s.polled.size();
}

void ResumeDue() {
  auto& s = S();
  const double now = Time::timeAsDouble();

  // Waits made during this frame (from Update, posted work, or a routine resumed just now) are
  // never due before the next frame, even when they wait 0 seconds. They are the newest in the
  // queue, so the first one reached ends the due part.
  s.resuming.clear();
  while (!s.timed.empty() && s.timed.top().due <= now && s.timed.top().order < s.firstOrderThisFrame) {
    s.resuming.push_back(s.timed.top().who);
    s.timed.pop();
  }
  for (size_t i = 0; i < s.resuming.size(); ++i) Resume(s.resuming[i]);

  // Taken when the frame began: next-frame waits made since then land in the fresh list.
  for (size_t i = 0; i < s.dueThisFrame.size(); ++i) Resume(s.dueThisFrame[i]);
  s.dueThisFrame.clear();

  // Conditions registered during this frame are first checked in the next one.
  s.polling.clear();
  s.polling.swap(s.polled);
  const size_t checkNow = std::min(s.polledBeforeThisFrame, s.polling.size());
  s.polledBeforeThisFrame = 0;
  for (size_t i = 0; i < checkNow; ++i) {
    auto& p = s.polling[i];
    if (!Live(p.who)) continue;
    if (p.predicate())
      Resume(p.who);
    else
      s.polled.push_back(std::move(p));
  }
  for (size_t i = checkNow; i < s.polling.size(); ++i) s.polled.push_back(std::move(s.polling[i]));

  // Routines whose awaited routine or operation ended resume in the same frame.
  while (!s.ready.empty()) {
    s.resuming.clear();
    s.resuming.swap(s.ready);
    for (size_t i = 0; i < s.resuming.size(); ++i) Resume(s.resuming[i]);
  }
}

}  // namespace routines

void AsyncOperationState::Complete() {
  if (done_) return;
  done_ = true;
  progress_ = 1;
  for (RoutineHandle w : waiters_) routines::MakeReady(w);
  waiters_.clear();
}

void AsyncOperationState::AddWaiter(uint32_t slot) { waiters_.push_back(routines::CurrentHandle(slot)); }

void Wait::await_suspend(Routine::Handle h) const {
  routines::WaitUntilTime(h.promise().slot, Time::timeAsDouble() + seconds);
}

void AsyncOperationAwaiter::await_suspend(Routine::Handle h) const { op->AddWaiter(h.promise().slot); }

}  // namespace engine
