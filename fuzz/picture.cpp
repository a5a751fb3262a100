// A picture in a bundle, loaded and decoded as the renderer does: nothing above the largest
// picture may ever be decoded, whatever its header claims.
#include <zip.h>

#include "engine/bundles/assets.h"
#include "engine/bundles/picture.h"
#include "engine/render/draw.h"
#include "fuzz_support.h"

namespace {
const std::string& BundlePath() { return fuzz::ScratchFile("gh-fuzz-picture", "pictures.ab"); }

// The input as the one entry of a bundle, stored as it is.
bool WriteBundle(const uint8_t* data, size_t size, const char* name) {
  int error = 0;
  zip_t* archive = zip_open(BundlePath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  zip_source_t* source = zip_source_buffer(archive, data, size, 0);
  zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) : -1;
  if (index < 0) {
    if (source) zip_source_free(source);
    zip_discard(archive);
    return false;
  }
  zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  return zip_close(archive) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::ConfigureEngineOnce();
  BundlePath();  // its folder and the exit handler that removes it, before the first input
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The extension says only that it is a picture; the decoder follows the header.
  static const char* const kNames[] = {"Assets/Resources/p.png", "Assets/Resources/p.jpg", "Assets/Resources/p.bmp"};
  const char* name = kNames[size % 3];
  if (!WriteBundle(data, size, name)) return 0;
  engine::Bundle* bundle = engine::Bundle::LoadFromFile(BundlePath());
  if (!bundle) return 0;
  if (engine::Asset* asset = bundle->LoadAsset<engine::Picture>(name)) {
    SDL_Surface* surface = engine::render::DecodePicture(asset->bytes());
    if (surface) {
      constexpr auto limit = engine::picture::kLargestPicture;
      if (surface->w <= 0 || surface->h <= 0 || surface->w > limit.side || surface->h > limit.side ||
          int64_t{surface->w} * surface->h > limit.pixels)
        __builtin_trap();
      SDL_FreeSurface(surface);
    }
  }
  bundle->Unload(true);
  return 0;
}
