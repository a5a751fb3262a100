#pragma once
// Value tweens: a tween drives one float from its value at start to a target over a duration along
// an easing curve, calling a setter on every step. Tweens are stepped once per frame on the main
// thread in the frame loop's Tweens phase (after components and routines, before drawing), by game time unless told otherwise.
//
// A tween may carry an id (any engine object, a number or a text) and a target node; killing by id
// or by target stops every such tween without completing it (no final value, no completion call).
// A tween whose target node has been destroyed stops by itself, so a setter never writes into a
// destroyed object. A tween whose getter, setter or completion call fails during a step is killed
// with one logged error naming it; the other tweens go on.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "engine/handle.h"

namespace engine {
class Object;
}

namespace engine::tween {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  OutBack,
};
// The value fraction at time fraction t (clamped to 0..1).
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

// What a tween is killed by. Objects are kept by their handle, so a destroyed id still compares.
using Id = std::variant<std::monostate, engine::ObjectId, int64_t, std::string>;
Id IdOf(const engine::Object* object);

// A running tween, addressed by serial number; every call on a finished or killed tween does
// nothing.
class Tween {
 public:
  Tween() = default;
  explicit Tween(uint64_t serial) : serial_(serial) {}
  uint64_t serial() const { return serial_; }
  bool IsActive() const;

  Tween& SetEase(Ease ease);
  Tween& SetId(Id id);
  Tween& SetId(const engine::Object* object) { return SetId(IdOf(object)); }
  // The node the tween runs on (KillTarget; stops when it is destroyed).
  Tween& SetTarget(const engine::Object* node);
  Tween& SetDelay(float seconds);
  // -1 loops for ever; a completion call comes after the last loop only.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Unscaled time ignores the engine's time scale.
  Tween& SetUpdate(bool unscaledTime);
  Tween& OnComplete(std::function<void()> onComplete);
  // Stops it; `complete` first jumps to the end value and runs the completion call.
  void Kill(bool complete = false);

 private:
  uint64_t serial_ = 0;
};

// Starts a tween from getter() (read when it starts, after any delay) to `endValue`. A duration of 0
// or less reaches the end value at the first step.
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration);

// Kills every tween with this id / on this target; the number killed.
int Kill(const Id& id, bool complete = false);
int Kill(const engine::Object* idObject, bool complete = false);
int KillTarget(const engine::Object* node, bool complete = false);
void KillAll();
int ActiveCount();

// Joins the tween step to the frame loop's Tweens phase (after components and routines, before the
// frame is drawn); the first tween does it too.
void AttachToFrameLoop();

// Advances every running tween; the frame hook calls it with the frame's time. Tweens started
// during a step first move in the next one.
void Step(float deltaTime, float unscaledDeltaTime);

}  // namespace engine::tween
