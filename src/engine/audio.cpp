#include "engine/audio.h"

#include <nlohmann/json.hpp>

#include "engine/json_fields.h"
#include "engine/scene.h"

namespace engine {
namespace {
float listenerVolume = 1;
}
void AudioSource::Configure(const nlohmann::json& s) {
  json_fields::ReadFloat(s, "AudioSource", "volume", volume);
  json_fields::ReadBool(s, "AudioSource", "loop", loop);
  json_fields::ReadBool(s, "AudioSource", "playAtStart", playAtStart);
}
float AudioListener::volume() { return listenerVolume; }
void AudioListener::SetVolume(float v) { listenerVolume = v; }

void RegisterAudioComponents() {
  components::Register<AudioSource>("AudioSource");
  components::Register<AudioListener>("AudioListener");
}
}  // namespace engine
