// The content manifest from a server and the bundle catalogue built from it.
#include "engine/base/paths.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "res/res_manager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ConfigureEngineOnce();
  // A downloaded bundle, so that presence is looked up against a real listing.
  std::string file = ResManager::GetPersistentPath("sub/here.ab");
  platform::files::CreateDirectories(file.substr(0, file.rfind('/')));
  platform::files::WriteAll(file, "x", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The catalogue is built once per run in the player; start each input from an empty one.
  ResManager::resDict().clear();
  ResManager::resItemList().clear();
  try {
    ResManager::PrepareForAb("http://127.0.0.1:1", ResManager::SplitLines(fuzz::AsText(data, size)), {"shipped.ab"});
  } catch (const ManifestError&) {
  }
  for (const auto& item : ResManager::resItemList()) {
    for (const ResItem* dep : item->depResItemList())
      if (!dep) __builtin_trap();
    // A name from a server must never lead a local path out of its folder.
    if (!engine::paths::IsSafeRelativePath(item->abFileName())) __builtin_trap();
  }
  return 0;
}
