#pragma once
// The host-side callback types that script callbacks are handed to, and the value types that only
// script callbacks carry. Where an engine or platform facility has its own callback type it is
// named here; the rest are declared here until their facility arrives.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/callback.h"
#include "engine/math.h"
#include "engine/ui/button.h"
#include "engine/ui/events.h"
#include "platform/script_runtime.h"
#include "sched/handlers.h"

namespace script {

// A script object held from host memory: an instance of a script class (or any managed object),
// kept alive by a GC handle. Copies share the handle.
class ScriptObject {
 public:
  ScriptObject() = default;
  explicit ScriptObject(platform::script::Object* object)
      : handle_(object ? std::make_shared<platform::script::GCHandle>(object) : nullptr) {}
  platform::script::Object* get() const { return handle_ ? handle_->get() : nullptr; }
  explicit operator bool() const { return handle_ != nullptr; }
  bool operator==(const ScriptObject& other) const { return get() == other.get(); }

 private:
  std::shared_ptr<platform::script::GCHandle> handle_;
};

// The class library's task object, as a continuation callback receives it.
struct ScriptTask {
  ScriptObject task;
};

// The errors the ads SDK's ad inspector and the consent module's forms report.
struct AdInspectorError {
  int32_t code = 0;
  std::string message;
};
struct ConsentFormError {
  int32_t code = 0;
  std::string message;
};

// Named callback types of the engine and the platform facilities.
using UiAction = engine::ui::ClickAction::Listener;  // engine UI events without data
using Vector2Listener = engine::Callback<void(engine::Vector2)>;
using TextListener = engine::Callback<void(const std::string&)>;
using BoolListener = engine::Callback<void(bool)>;
using TweenFloatSetter = std::function<void(float)>;
using TweenFloatGetter = std::function<float()>;
using TweenCallback = std::function<void()>;
using TweenIntSetter = std::function<void(int32_t)>;
using TweenIntGetter = std::function<int32_t()>;
using TweenColorSetter = std::function<void(engine::Color)>;
using TweenColorGetter = std::function<engine::Color()>;
using ScriptObjectComparison = std::function<int32_t(const ScriptObject&, const ScriptObject&)>;
using ObjectComparison = std::function<int32_t(const std::any&, const std::any&)>;
using IntComparison = std::function<int32_t(int32_t, int32_t)>;
// (advertising id, tracking enabled, error message)
using AdvertisingIdCallback = std::function<void(const std::string&, bool, const std::string&)>;

}  // namespace script
