/*
 * Keeps the tweens in one list and moves each from a start value to an end value through its
 * setter. To appends an entry and returns a handle with its serial number, by which later calls
 * find the entry again. Step advances the entries: wait out the delay, read the start value, work
 * out the place in the loop, ease it and call the setter. Killing or finishing only marks an entry
 * dead, and Step erases dead ones once its walk is done, because callbacks may change the list
 * meanwhile.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/contain.h"
#include "engine/frame_loop.h"
#include "engine/object.h"
#include "engine/time.h"

namespace engine::tween {

namespace {

struct Running {
  uint64_t serial = 0;
  std::function<float()> getter;
  std::function<void(float)> setter;
  std::function<void()> onComplete;
  float from = 0, to = 0;
  float duration = 0, delay = 0;
  float elapsed = 0;  // seconds into the current loop, after the delay
  float waited = 0;   // seconds of delay gone
  Ease ease = Ease::Linear;
  Id id;
  engine::ObjectId target;
  bool hasTarget = false;
  bool started = false;
  bool unscaled = false;
  bool dead = false;
  int loops = 1;  // -1: for ever
  int loopsDone = 0;
  LoopType loopType = LoopType::Restart;
};

struct State {
  std::vector<Running> tweens;
  uint64_t nextSerial = 1;
  bool hooked = false;
};

State& S() {
  // Never deleted, so the list outlives static objects that may still use a tween at exit.
  static auto* s = new State;
  return *s;
}

Running* Find(uint64_t serial) {
  // Serials start at 1, so 0 belongs to a default-made Tween and matches nothing.
  if (serial == 0) return nullptr;
  for (auto& t : S().tweens)
    if (t.serial == serial && !t.dead) return &t;
  return nullptr;
}

// Callbacks may start tweens (the list grows and moves) or kill them: no reference into the list is
// held across a callback. Dead tweens stay in place until the end of a step, so indices hold.
void Finish(uint64_t serial, bool complete) {
  auto& list = S().tweens;
  auto it = std::find_if(list.begin(), list.end(), [&](const Running& t) { return t.serial == serial && !t.dead; });
  if (it == list.end()) return;
  size_t index = static_cast<size_t>(it - list.begin());
  // Marked dead before any callback runs, so a callback that kills the same tween finds nothing
  // and cannot complete it twice.
  list[index].dead = true;
  if (!complete) return;
  // A tween completed before its first step has not read its start value yet, and a yoyo may have
  // to end there.
  if (!list[index].started && list[index].getter) {
    auto getter = list[index].getter;
    float from = getter();
    list[index].from = from;
  }
  Running& t = S().tweens[index];
  // With 2 yoyo loops the end value is the start again; with 3 loops, or endless ones, it is `to`.
  bool endsBack = t.loopType == LoopType::Yoyo && t.loops != -1 && t.loops % 2 == 0;
  float end = endsBack ? t.from : t.to;
  auto setter = t.setter;
  auto onComplete = std::move(t.onComplete);
  t.onComplete = nullptr;
  if (setter) setter(end);
  if (onComplete) onComplete();
}

template <class Pred>
int KillWhere(Pred pred, bool complete) {
  // Serials are gathered first because the callbacks run by Finish may move the list. The count is
  // of tweens matched here, even if one's callback finishes another before its turn.
  std::vector<uint64_t> serials;
  for (auto& t : S().tweens)
    if (!t.dead && pred(t)) serials.push_back(t.serial);
  for (uint64_t serial : serials) Finish(serial, complete);
  return static_cast<int>(serials.size());
}

// Where the tween is within its current loop: time fraction and whether that loop runs back.
struct Place {
  float fraction = 1;
  bool backwards = false;
  bool ended = false;
};

// Takes whole loops off the elapsed time and counts them. With duration 2, elapsed 5 and endless
// loops, two loops come off and 1 second is left: fraction 0.5, running forwards even for a yoyo,
// since 2 is even. An endless loop of zero length counts one loop a step, so as a yoyo it flips
// between its two ends.
Place PlaceOf(Running& t) {
  Place p;
  while (!(t.duration > 0 && t.elapsed < t.duration)) {
    ++t.loopsDone;
    if (t.loops != -1 && t.loopsDone >= t.loops) {
      p.ended = true;
      break;
    }
    if (t.duration <= 0) break;  // an endless zero-length loop must not spin
    t.elapsed -= t.duration;
  }
  bool yoyo = t.loopType == LoopType::Yoyo;
  if (p.ended) {
    // A yoyo that ends after an even number of loops ends where it began.
    p.fraction = 1;
    p.backwards = yoyo && t.loopsDone % 2 == 0;
    return p;
  }
  p.fraction = t.duration > 0 ? t.elapsed / t.duration : 1;
  p.backwards = yoyo && t.loopsDone % 2 == 1;
  return p;
}

void Advance(size_t index, float dt) {
  Running* t = &S().tweens[index];
  if (t->dead) return;
  if (t->hasTarget && !engine::Resolve(t->target)) {
    t->dead = true;  // its node is gone: never write into it
    return;
  }
  // Time left over from the delay goes into the tween. With delay 0.5, waited 0.4 and dt 0.25,
  // waited becomes 0.65 and about 0.15 seconds count as movement in this same step.
  if (t->waited < t->delay) {
    t->waited += dt;
    if (t->waited < t->delay) return;
    dt = t->waited - t->delay;
  }
  if (!t->started) {
    // Set before the getter runs, so a completing kill from inside the getter does not call it
    // again.
    t->started = true;
    auto getter = t->getter;
    float from = getter ? getter() : 0;
    // The getter may have started tweens and moved the list, so the pointer is taken afresh. It
    // may also have killed this tween, and then the setter must not run.
    t = &S().tweens[index];
    t->from = from;
    if (t->dead) return;
  }
  t->elapsed += dt;
  Place place = PlaceOf(*t);
  float eased = Evaluate(t->ease, place.backwards ? 1 - place.fraction : place.fraction);
  float value = t->from + (t->to - t->from) * eased;
  auto setter = t->setter;
  // Dead before the last setter call, so a kill from inside the setter cannot run the completion
  // call a second time.
  if (place.ended) t->dead = true;
  if (setter) setter(value);
  if (!place.ended) return;
  t = &S().tweens[index];
  // Moved into a local because the entry, and the function in it, may move while the call runs.
  auto onComplete = std::move(t->onComplete);
  t->onComplete = nullptr;
  if (onComplete) onComplete();
}

std::string Describe(engine::ObjectId id) {
  engine::Object* object = engine::Resolve(id);
  if (!object) return "a destroyed object";
  if (auto* g = dynamic_cast<engine::SceneObject*>(object)) return "scene object \"" + g->name() + "\"";
  if (auto* c = dynamic_cast<engine::Component*>(object)) {
    std::string type = c->typeName().empty() ? "a component" : std::string(c->typeName());
    return c->sceneObject() ? type + " on \"" + c->sceneObject()->name() + "\"" : type;
  }
  return "object " + std::to_string(id.index);
}

std::string Describe(const Id& id) {
  return std::visit(
      [](const auto& held) -> std::string {
        using T = std::decay_t<decltype(held)>;
        // A handle matches the ObjectId overload exactly, so this does not come back here through
        // Id.
        if constexpr (std::is_same_v<T, std::monostate>) return "none";
        else if constexpr (std::is_same_v<T, engine::ObjectId>) return Describe(held);
        else if constexpr (std::is_same_v<T, int64_t>) return std::to_string(held);
        else return "\"" + held + "\"";
      },
      id);
}

// A tween whose getter, setter or completion call fails is killed alone, with one error line that
// names it, and the step goes on with the others: one bad tween must not stop every later one.
void AdvanceContained(size_t index, float dt) {
  const uint64_t serial = S().tweens[index].serial;
  try {
    Advance(index, dt);
  } catch (...) {
    auto error = std::current_exception();
    Running& t = S().tweens[index];  // the list may have grown: look again
    t.dead = true;
    std::string label = "Tween " + std::to_string(serial) + " (target " + (t.hasTarget ? Describe(t.target) : std::string("none")) +
                        ", id " + Describe(t.id) + ", now killed)";
    LogFailure(label, {}, error);
  }
}

}  // namespace

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return (1 - std::cos(pi * t)) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - (1 - t) * (1 - t) * (1 - t);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
    // Overshoots and comes back: at t = 0.5, u is -0.5 and the result is about 1.088, so the
    // setter sees values past the target. Because c3 is c1 + 1, the curve still starts at 0, and
    // it ends at 1.
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

Id IdOf(const engine::Object* object) { return object ? Id{object->id()} : Id{}; }

bool Tween::IsActive() const { return Find(serial_) != nullptr; }

Tween& Tween::SetEase(Ease ease) {
  if (auto* t = Find(serial_)) t->ease = ease;
  return *this;
}

Tween& Tween::SetId(Id id) {
  if (auto* t = Find(serial_)) t->id = std::move(id);
  return *this;
}

Tween& Tween::SetTarget(const engine::Object* node) {
  if (auto* t = Find(serial_)) {
    // Only the handle is kept, so each step can ask whether the node still exists. Null takes the
    // target away.
    t->target = node ? node->id() : engine::ObjectId{};
    t->hasTarget = node != nullptr;
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  // Has no effect once the start value has been read; a negative delay counts as 0.
  if (auto* t = Find(serial_); t && !t->started) t->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* t = Find(serial_)) {
    // Any negative count means endless, and 0 becomes 1.
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    t->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
  if (auto* t = Find(serial_)) t->unscaled = unscaledTime;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> onComplete) {
  if (auto* t = Find(serial_)) t->onComplete = std::move(onComplete);
  return *this;
}

void Tween::Kill(bool complete) { Finish(serial_, complete); }

void AttachToFrameLoop() {
  if (S().hooked) return;
  S().hooked = true;
  engine::FrameLoop::AddHook(engine::FrameLoop::Phase::Tweens, [] { Step(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime()); });
}

// Neither callback is called here: the getter is first read in a later step, or by a completing
// kill, so the handle's settings can be chained on before anything moves.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
  AttachToFrameLoop();
  Running t;
  t.serial = S().nextSerial++;
  t.getter = std::move(getter);
  t.setter = std::move(setter);
  t.to = endValue;
  t.duration = duration;
  S().tweens.push_back(std::move(t));
  return Tween(S().tweens.back().serial);
}

int Kill(const Id& id, bool complete) {
  // Without this, an empty id would match every tween that was given none.
  if (std::holds_alternative<std::monostate>(id)) return 0;
  return KillWhere([&](const Running& t) { return t.id == id; }, complete);
}

int Kill(const engine::Object* idObject, bool complete) { return idObject ? Kill(IdOf(idObject), complete) : 0; }

int KillTarget(const engine::Object* node, bool complete) {
  if (!node) return 0;
  engine::ObjectId target = node->id();
  // Untargeted tweens still hold a default handle, so the flag is tested before the handles are
  // compared.
  return KillWhere([&](const Running& t) { return t.hasTarget && t.target == target; }, complete);
}

void KillAll() {
  // Marks only, so it can be called from a callback during a step. No setter or completion call
  // runs.
  for (auto& t : S().tweens) t.dead = true;
}

int ActiveCount() {
  return static_cast<int>(std::count_if(S().tweens.begin(), S().tweens.end(), [](const Running& t) { return !t.dead; }));
}

void Step(float deltaTime, float unscaledDeltaTime) {
  // Only the tweens that exist now; those started during the step first move in the next one.
  size_t count = S().tweens.size();
  for (size_t i = 0; i < count; ++i) AdvanceContained(i, S().tweens[i].unscaled ? unscaledDeltaTime : deltaTime);
  auto& list = S().tweens;
  // The one place where entries leave the list, so indices hold through the whole walk above.
  list.erase(std::remove_if(list.begin(), list.end(), [](const Running& t) { return t.dead; }), list.end());
}

}  // namespace engine::tween
