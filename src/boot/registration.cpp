/*
 * Runs the component registration of the audio, UI, scheduler, boot, loading and UI helper layers
 * in one sequence, engine layers first.
 */
#include "boot/registration.h"

#include "boot/main.h"
#include "engine/audio.h"
#include "engine/ui/registration.h"
#include "loading/loading.h"
#include "sched/coroutine_manager.h"
#include "ui/registration.h"

void RegisterHostComponents() {
  engine::RegisterAudioComponents();
  engine::ui::RegisterUiComponents();
  RegisterSchedComponents();
  RegisterBootComponents();
  RegisterLoadingComponents();
  RegisterUiHelperComponents();
}
