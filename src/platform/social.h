#pragma once
// Social SDK: initialisation with completion, app activation and predefined app events.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform::social {

// Predefined event names and parameter keys of the SDK.
inline constexpr const char* kEventCompletedTutorial = "completed_tutorial";
inline constexpr const char* kParamContentId = "content_id";
inline constexpr const char* kParamDescription = "description";
inline constexpr const char* kParamSuccess = "success";

void Init(std::function<void()> onInitComplete);
bool IsInitialized();
void ActivateApp();
void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum, const std::map<std::string, std::string>& parameters);

}  // namespace platform::social
