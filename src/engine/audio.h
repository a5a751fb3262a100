#pragma once
// Audio state: sources with a volume and the listener switch. The host only sets state; nothing
// is played on this machine.
#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"

namespace engine {

class AudioPlayer : public CloneableComponent<AudioPlayer> {
 public:
  std::string_view typeName() const override { return "AudioPlayer"; }
  float volume = 1;
  bool loop = false;
  bool playAtStart = false;
  void Configure(const nlohmann::json& settings) override;
};

class AudioListener : public CloneableComponent<AudioListener> {
 public:
  std::string_view typeName() const override { return "AudioListener"; }
  static float volume();
  static void SetVolume(float v);
};

void RegisterAudioComponents();

}  // namespace engine
