#include "engine/audio.h"

#include <nlohmann/json.hpp>

#include "engine/scene.h"

namespace engine {
namespace {
float listenerVolume = 1;
}
void AudioSource::Configure(const nlohmann::json& s) {
  volume = s.value("volume", volume);
  loop = s.value("loop", loop);
  playAtStart = s.value("playAtStart", playAtStart);
}
float AudioListener::volume() { return listenerVolume; }
void AudioListener::SetVolume(float v) { listenerVolume = v; }

void RegisterAudioComponents() {
  components::Register<AudioSource>("AudioSource");
  components::Register<AudioListener>("AudioListener");
}
}  // namespace engine
