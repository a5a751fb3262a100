// The content-update stages of the start-up routine.
#include "boot/main.h"
#include "engine/log.h"

void Main::StartDownloadQueue() {}

// The bare co_return makes this a coroutine, so a caller can await it although it does no work.
engine::Routine Main::InitHttp() { co_return; }

engine::Routine Main::DownloadVersionFile() { co_return; }

engine::Routine Main::DownloadManifestFile() { co_return; }

bool Main::PrepareCatalogue() { return true; }

bool Main::LaunchScripts() {
  Fail("The script runtime is not part of this build");
  return false;
}
