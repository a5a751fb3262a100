#include "boot/registration.h"

#include "boot/main.h"
#include "engine/audio.h"
#include "engine/ui/registration.h"
#include "loading/loading.h"
#include "platform/tween.h"
#include "sched/coroutine_manager.h"
#include "ui/registration.h"

void RegisterHostComponents() {
  engine::RegisterAudioComponents();
  engine::ui::RegisterUiComponents();
  // Before the renderer attaches, so tweens move before each frame is drawn.
  platform::tween::AttachToFrameLoop();
  RegisterSchedComponents();
  RegisterBootComponents();
  RegisterLoadingComponents();
  RegisterUiHelperComponents();
}
