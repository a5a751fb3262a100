/*
 * Lets C# scripts start, adjust and kill engine tweens. To starts a tween and returns its handle,
 * Marshal turns that handle into a number for the crossing and back, and the small functions below
 * rebuild the handle on each per-tween call and forward to the engine. No tween state is kept
 * here, so the engine alone decides what a serial still refers to. Values that scripts can get
 * wrong, such as enum numbers and required references, are checked before the engine is called.
 * Tweens can also be stopped in groups, by id or by target.
 */
#pragma once
// Binding table: value tweens. A tween crosses as its serial number; the C# class Tween wraps it
// with the chained setters (SetEase(...).SetDelay(...)) over the internal per-tween calls, and
// Tweens holds the public static side. How to add a member: core.bindings.h.
#include <string>

#include "engine/tween.h"
#include "script/binding.h"
#include "script/bindings/core.bindings.h"
#include "script/callback_types.h"

// Ties the C++ enum to its C# name. The value names and their docs come from the Enum entry in the
// table, so a new curve has to be added there too, and the upper bound in CheckedEase has to stay
// the last curve.
GAMEHOST_SCRIPT_ENUM(engine::tween::Ease, "Ease");
GAMEHOST_SCRIPT_ENUM(engine::tween::LoopType, "LoopType");

namespace script::binding {
// Has to be visible before the table, whose entries take and return Tween. A tween with serial 7
// leaves through Out as 7 and becomes Tween.FromSerial(7) in C#; a later SetDelay sends
// Tween.SerialOf(t), again 7, and In(7) rebuilds the handle. Only the number crosses, so neither
// side has anything to free.
template <>
struct Marshal<engine::tween::Tween> {
  // The C# type (Tween) and the type at the boundary (ulong) differ, so values go through the
  // conversions below.
  static constexpr bool direct = false;
  using Abi = uint64_t;
  // The braces mark where the converted expression goes: an argument t becomes Tween.SerialOf(t).
  // Both this method and FromSerial must exist under these names in the C# class Tween.
  static constexpr const char* CsIn = "Tween.SerialOf({})";
  static constexpr const char* CsOut = "Tween.FromSerial({})";
  static engine::tween::Tween In(Abi v) { return engine::tween::Tween(v); }
  static Abi Out(engine::tween::Tween t) { return t.serial(); }
  static std::string Cs() { return "Tween"; }
  static std::string AbiCs() { return "ulong"; }
};
}  // namespace script::binding

namespace script_bindings::tween {
using namespace script::binding;
namespace tw = engine::tween;

// Guards the enum because C# can cast any integer to an enum type. It returns the value unchanged,
// so a caller can check it inside the argument list of the engine call.
inline tw::Ease CheckedEase(tw::Ease ease) {
  // The range runs from 0 to OutBack, which must remain the highest value: if OutBack is 10, then
  // 11 throws "unknown ease 11". A curve placed after it would be refused until this bound is
  // moved.
  if (static_cast<int>(ease) < 0 || static_cast<int>(ease) > static_cast<int>(tw::Ease::OutBack))
    throw std::invalid_argument("unknown ease " + std::to_string(static_cast<int>(ease)));
  return ease;
}

// Starts the tween and returns the handle that the chained C# setters then work on. The end value
// and the duration are passed on as given.
inline tw::Tween To(script::TweenFloatGetter getter, script::TweenFloatSetter setter, float endValue, float duration) {
  // Both callbacks are checked up front, so the script gets the error at its own call and not on a
  // later frame when the getter or setter would first be used.
  if (!getter || !setter) throw script::NullReferenceError("a tween needs a getter and a setter");
  return tw::To(std::move(getter), std::move(setter), endValue, duration);
}
inline bool IsActive(tw::Tween t) { return t.IsActive(); }
// The check runs before the tween is touched, so an unknown curve throws and leaves the old one in
// place.
inline void SetEase(tw::Tween t, tw::Ease ease) { t.SetEase(CheckedEase(ease)); }
inline void SetDelay(tw::Tween t, float seconds) { t.SetDelay(seconds); }
// Forwards the loop count as it is, with -1 meaning for ever; only the type is checked.
inline void SetLoops(tw::Tween t, int32_t loops, tw::LoopType type) {
  // Compares with the two known values instead of a range, so it does not depend on their numbers.
  // A new loop type has to be added here as well as in the table.
  if (type != tw::LoopType::Restart && type != tw::LoopType::Yoyo) throw std::invalid_argument("unknown loop type");
  t.SetLoops(loops, type);
}
// The engine call has a different name from the script's: true here means the tween runs on
// unscaled time.
inline void SetUnscaled(tw::Tween t, bool unscaled) { t.SetUpdate(unscaled); }
inline void OnComplete(tw::Tween t, script::TweenCallback callback) { t.OnComplete(std::move(callback)); }
// A target is mandatory here, unlike in KillTarget, where null simply matches nothing.
inline void SetTarget(tw::Tween t, engine::Object* node) { t.SetTarget(script::Required(node, "the tween's target")); }
// The three SetId variants have separate C++ names because the table takes each one's address, and
// an overloaded name would need a cast there. In C# they are overloads of one SetId, told apart by
// the argument type.
inline void SetIdObject(tw::Tween t, engine::Object* id) { t.SetId(script::Required(id, "the tween's id")); }
// Wraps the number in the same Id type as KillByNumber does, so a tween given 5 here is found by
// killing 5 there.
inline void SetIdNumber(tw::Tween t, int64_t id) { t.SetId(tw::Id(id)); }
inline void SetIdText(tw::Tween t, const std::string& id) { t.SetId(tw::Id(id)); }
// Stops one tween. Within this namespace the plain name Kill means this function, so the group
// kills below must spell out tw::Kill.
inline void Kill(tw::Tween t, bool complete) { t.Kill(complete); }
// Killing by a destroyed object still finds its tweens: the id is the handle, not the object.
inline int32_t KillByObject(engine::Object* id, bool complete) { return id ? tw::Kill(id, complete) : 0; }
inline int32_t KillByNumber(int64_t id, bool complete) { return tw::Kill(tw::Id(id), complete); }
inline int32_t KillByText(const std::string& id, bool complete) { return tw::Kill(tw::Id(id), complete); }
// Null returns 0 without calling the engine, so a script can clean up after a reference it never
// set.
inline int32_t KillTarget(engine::Object* node, bool complete) { return node ? tw::KillTarget(node, complete) : 0; }
// Works on the curve alone, with no tween involved. The curve gets the same check as in SetEase,
// while t is passed on unchanged.
inline float Evaluate(tw::Ease ease, float t) { return tw::Evaluate(CheckedEase(ease), t); }

// Entries marked Internal are the calls behind the C# Tween class; those without it form the
// public side of Tweens. Kill appears four times: once internal for a single tween and three times
// public for object, number and text ids. The count given to each Enum must agree with its list of
// values, and its doc text carries one line per value, so all three change together.
inline constexpr auto table = std::make_tuple(
    Enum<tw::Ease, 11>{"Easing curves of a tween.\nLinear: the same speed throughout\nInSine: starts slowly, along a quarter sine wave\nOutSine: ends slowly, along a quarter sine wave\nInOutSine: starts and ends slowly, along half a sine wave\nInQuad: starts slowly, by the square of time\nOutQuad: ends slowly, by the square of time\nInOutQuad: starts and ends slowly, by the square of time\nInCubic: starts slowly, by the cube of time\nOutCubic: ends slowly, by the cube of time\nInOutCubic: starts and ends slowly, by the cube of time\nOutBack: overshoots the end a little and comes back",
                       {{"Linear", tw::Ease::Linear},
                        {"InSine", tw::Ease::InSine},
                        {"OutSine", tw::Ease::OutSine},
                        {"InOutSine", tw::Ease::InOutSine},
                        {"InQuad", tw::Ease::InQuad},
                        {"OutQuad", tw::Ease::OutQuad},
                        {"InOutQuad", tw::Ease::InOutQuad},
                        {"InCubic", tw::Ease::InCubic},
                        {"OutCubic", tw::Ease::OutCubic},
                        {"InOutCubic", tw::Ease::InOutCubic},
                        {"OutBack", tw::Ease::OutBack}}},
    Enum<tw::LoopType, 2>{"How a looping tween starts its next loop.\nRestart: each loop starts again from the start value\nYoyo: each loop runs back the way the previous one came", {{"Restart", tw::LoopType::Restart}, {"Yoyo", tw::LoopType::Yoyo}}},
    Static<&To>{"Tweens", "To", "getter, setter, endValue, duration",
                "Drives a float from getter() (read when it starts) to endValue over duration seconds of game time, calling "
                "setter on every frame.\ngetter: reads the value when the tween starts\nsetter: called with each new value\nendValue: the value it ends at\nduration: seconds of game time it takes\nreturns: the running tween"},
    Static<&IsActive>{"Tweens", "IsActive", "tween", "Whether the tween still runs.", Fast, Internal},
    Static<&SetEase>{"Tweens", "SetEase", "tween, ease", "The easing curve.", Wrapped, Internal},
    Static<&SetDelay>{"Tweens", "SetDelay", "tween, seconds", "Seconds before it starts.", Wrapped, Internal},
    Static<&SetLoops>{"Tweens", "SetLoops", "tween, loops, type", "Loops (-1 for ever); the completion call comes after the last.", Wrapped, Internal},
    Static<&SetUnscaled>{"Tweens", "SetUnscaled", "tween, unscaled", "Whether it runs on unscaled time.", Wrapped, Internal},
    Static<&OnComplete>{"Tweens", "OnComplete", "tween, callback", "Called once when the tween reaches its end (not when killed).", Wrapped, Internal},
    Static<&SetTarget>{"Tweens", "SetTarget", "tween, node", "The object it runs on: it stops when that object is destroyed.", Wrapped, Internal},
    Static<&SetIdObject>{"Tweens", "SetId", "tween, id", "An id to kill it by.", Wrapped, Internal},
    Static<&SetIdNumber>{"Tweens", "SetId", "tween, id", "An id to kill it by.", Wrapped, Internal},
    Static<&SetIdText>{"Tweens", "SetId", "tween, id", "An id to kill it by.", Wrapped, Internal},
    Static<&Kill>{"Tweens", "Kill", "tween, complete", "Stops it; with complete it first jumps to the end and runs its completion call.", Wrapped, Internal},
    Static<&KillByObject>{"Tweens", "Kill", "id, complete", "Stops every tween with this id; the number stopped.\nid: the object id the tweens were given\ncomplete: whether each first jumps to its end and runs its completion call\nreturns: the number stopped"},
    Static<&KillByNumber>{"Tweens", "Kill", "id, complete", "Stops every tween with this id; the number stopped.\nid: the number id the tweens were given\ncomplete: whether each first jumps to its end and runs its completion call\nreturns: the number stopped"},
    Static<&KillByText>{"Tweens", "Kill", "id, complete", "Stops every tween with this id; the number stopped.\nid: the text id the tweens were given\ncomplete: whether each first jumps to its end and runs its completion call\nreturns: the number stopped"},
    Static<&KillTarget>{"Tweens", "KillTarget", "node, complete", "Stops every tween running on this object; the number stopped.\nnode: the object the tweens run on\ncomplete: whether each first jumps to its end and runs its completion call\nreturns: the number stopped"},
    Static<&tw::KillAll>{"Tweens", "KillAll", "", "Stops every tween."},
    Property<&tw::ActiveCount>{"Tweens", "activeCount", "The number of running tweens.", Fast},
    Static<&Evaluate>{"Tweens", "Evaluate", "ease, t", "The value fraction of an easing curve at time fraction t (0..1).\nease: the curve\nt: the time fraction, 0 to 1\nreturns: the value fraction at that time"});

}  // namespace script_bindings::tween
