// A bundle from a server: the check before it is written, then opening it and loading every asset.
#include <fcntl.h>
#include <unistd.h>

#include "engine/bundles/assets.h"
#include "fuzz_support.h"

namespace {
// In memory where the system has a memory file system: rewriting a file on a disk thousands of
// times a second would make the disk the bottleneck. Never destroyed: the exit handler that
// removes the folder still needs it.
const std::string& BundlePath() {
  static const auto* path = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    return new std::string(fuzz::MakeFolder("gh-fuzz-bundle", base) + "/input.ab");
  }();
  return *path;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // A bundle with a picture is far past libFuzzer's default of 4 KB; zip records are easier found
  // with their signatures at hand. Flags given on the command line come later and win.
  fuzz::AddDefaultFlags(argc, argv, {"-max_len=262144", "-dict=" + fuzz::SourceFolder() + "/bundle.dict"});
  fuzz::ConfigureEngineOnce();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(BundlePath()).parent_path(), ec);
  });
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
