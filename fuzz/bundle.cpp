// A bundle from a server: the check before it is written, then opening it and loading every asset.
#include <fcntl.h>
#include <unistd.h>

#include "engine/bundles/assets.h"
#include "fuzz_support.h"

namespace {
const std::string& BundlePath() { return fuzz::ScratchFile("gh-fuzz-bundle", "input.ab"); }
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A bundle with a picture is far past libFuzzer's default of 4 KB; zip records are easier found
  // with their signatures at hand. Flags given on the command line come later and win.
  fuzz::AddDefaultFlags(argc, argv, {"-max_len=262144", "-dict=" + fuzz::SourceFolder() + "/bundle.dict"});
  fuzz::ConfigureEngineOnce();
  BundlePath();  // its folder and the exit handler that removes it, before the first input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool whole = engine::Bundle::CheckArchive(data, size);
  int fd = open(BundlePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return 0;
  bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (!written) return 0;
  engine::Bundle* bundle = engine::Bundle::LoadFromFile(BundlePath());
  // What passed the download check must open and give every asset it lists.
  if (whole && !bundle) __builtin_trap();
  if (!bundle) return 0;
  for (const std::string& name : bundle->GetAllAssetNames()) {
    engine::Asset* asset = bundle->LoadAsset<engine::TextAsset>(name);
    if (whole && !asset) __builtin_trap();
  }
  bundle->Unload(true);
  return 0;
}
