#include "engine/routine.h"

#include <queue>
#include <unordered_map>

#include "engine/log.h"
#include "engine/object.h"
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
  ObjectId owner;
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
  std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is the null handle
  std::vector<uint32_t> freeSlots;
  std::vector<RoutineHandle> resuming;
  std::vector<detail::NextFrameWait> nextFrame;
  std::priority_queue<TimedWait, std::vector<TimedWait>, std::greater<>> timed;
  std::vector<Polled> polled, polling;
  std::vector<RoutineHandle> ready;
  std::unordered_map<uint32_t, std::vector<RoutineHandle>> waiters;  // slot -> routines waiting for it to end
  std::unordered_map<ObjectId, uint32_t> ownedCount;
  uint64_t order = 0;
  size_t running = 0;
};

Scheduler& S() {
  static Scheduler* s = new Scheduler;  // lives for the process, like every routine
  return *s;
}

bool Live(RoutineHandle r) {
  auto& s = S();
  return r.slot != 0 && r.slot < s.slots.size() && s.slots[r.slot].live && s.slots[r.slot].generation == r.generation;
}

void Finish(uint32_t index) {
  auto& s = S();
  Slot& slot = s.slots[index];
  if (slot.h.promise().error) {
    try {
      std::rethrow_exception(slot.h.promise().error);
    } catch (const std::exception& e) {
      log::Error(std::string("Routine ended by an error: ") + e.what());
    } catch (...) {
      log::Error("Routine ended by an unknown error");
    }
  }
  slot.h.destroy();
  slot.h = {};
  slot.live = false;
  slot.stopRequested = false;
  ++slot.generation;
  if (slot.awaited) {
    slot.awaited = false;
    auto node = s.waiters.extract(index);
    for (RoutineHandle w : node.mapped()) s.ready.push_back(w);
  }
  if (auto it = s.ownedCount.find(slot.owner); it != s.ownedCount.end() && --it->second == 0) s.ownedCount.erase(it);
  slot.owner = {};
  s.freeSlots.push_back(index);
  --s.running;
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
  uint32_t index;
  if (!s.freeSlots.empty()) {
    index = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  Slot& slot = s.slots[index];
  slot.h = routine.release();
  slot.h.promise().slot = index;
  slot.h.promise().generation = slot.generation;
  slot.owner = owner;
  slot.live = true;
  ++s.ownedCount[owner];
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
  return StartOwned(S().slots[parentSlot].owner, std::move(routine));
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
  if (!s.ownedCount.contains(owner)) return;
  for (uint32_t i = 1; i < s.slots.size(); ++i)
    if (s.slots[i].live && s.slots[i].owner == owner) Stop({i, s.slots[i].generation});
}

bool IsRunning(RoutineHandle handle) { return Live(handle); }
size_t RunningCount() { return S().running; }

RoutineHandle CurrentHandle(uint32_t slot) { return {slot, S().slots[slot].generation}; }

}  // namespace routines

int routines::detail::CurrentFrame() { return Time::frameCount(); }

namespace routines {

void WaitUntilTime(uint32_t slot, double gameTime) {
  auto& s = S();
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

void ResumeDue() {
  auto& s = S();
  const double now = Time::timeAsDouble();

  s.resuming.clear();
  while (!s.timed.empty() && s.timed.top().due <= now) {
    s.resuming.push_back(s.timed.top().who);
    s.timed.pop();
  }
  for (size_t i = 0; i < s.resuming.size(); ++i) Resume(s.resuming[i]);

  // Routines that ask for the next frame while this list runs land in the fresh list; those that
  // asked earlier in this same frame stay there for the next one.
  s.nextFrame.clear();
  s.nextFrame.swap(detail::NextFrameList());
  const int frame = Time::frameCount();
  for (size_t i = 0; i < s.nextFrame.size(); ++i) {
    if (s.nextFrame[i].askedInFrame < frame)
      Resume(s.nextFrame[i].who);
    else
      detail::NextFrameList().push_back(s.nextFrame[i]);
  }

  s.polling.clear();
  s.polling.swap(s.polled);
  for (auto& p : s.polling) {
    if (!Live(p.who)) continue;
    if (p.predicate())
      Resume(p.who);
    else
      s.polled.push_back(std::move(p));
  }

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

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  routines::WaitUntilTime(h.promise().slot, Time::timeAsDouble() + seconds);
}

void AsyncOperationAwaiter::await_suspend(Routine::Handle h) const { op->AddWaiter(h.promise().slot); }

}  // namespace engine
