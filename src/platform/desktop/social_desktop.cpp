// Desktop social SDK: completes at once and logs what a phone would have sent.
#include <sstream>

#include "engine/log.h"
#include "platform/social.h"

namespace platform::social {
namespace {
// Answers the social SDK's calls by logging them. Init sets the flag before it runs its callback
// on the caller's thread, so IsInitialized is already true inside it.
bool initialized = false;
}

void Init(std::function<void()> onInitComplete) {
  initialized = true;
  engine::log::Info("Social SDK: initialised");
  if (onInitComplete) onInitComplete();
}

bool IsInitialized() { return initialized; }

void ActivateApp() { engine::log::Info("Social SDK: app activated"); }

void LogAppEvent(const std::string& eventName, std::optional<float> valueToSum, const std::map<std::string, std::string>& parameters) {
  std::ostringstream line;
  line << "Social SDK: app event " << eventName;
  // Tests presence, not the number: a sum of 0 is still logged as "value 0".
  if (valueToSum) line << " value " << *valueToSum;
  for (auto& [key, value] : parameters) line << " " << key << "=\"" << value << "\"";
  engine::log::Info(line.str());
}

}  // namespace platform::social
