#include "engine/audio.h"

#include <nlohmann/json.hpp>

#include "engine/base/json_fields.h"
#include "engine/scene.h"

namespace engine {
namespace {
float listenerVolume = 1;
}
void AudioPlayer::Configure(const nlohmann::json& s) {
  json_fields::ReadFloat(s, "AudioPlayer", "volume", volume);
  json_fields::ReadBool(s, "AudioPlayer", "loop", loop);
  json_fields::ReadBool(s, "AudioPlayer", "playAtStart", playAtStart);
}
float AudioListener::volume() { return listenerVolume; }
void AudioListener::SetVolume(float v) { listenerVolume = v; }

void RegisterAudioComponents() {
  components::Register<AudioPlayer>("AudioPlayer");
  components::Register<AudioListener>("AudioListener");
}
}  // namespace engine
