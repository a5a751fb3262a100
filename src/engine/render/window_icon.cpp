#include "engine/render/window_icon.h"

#include <filesystem>
#include <vector>

#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/render/draw.h"

namespace engine::render {
namespace {
// An icon is small; a file larger than this is no icon a package means to ship.
constexpr size_t kLargestIconFileBytes = 16 << 20;
}  // namespace

void SetWindowIcon(SDL_Window* window, const std::string& path) {
  std::error_code ec;
  if (!window || path.empty() || !std::filesystem::exists(path, ec)) return;
  std::string whyNot;
  std::optional<std::string> file = ReadWholeFile(path, kLargestIconFileBytes, &whyNot);
  if (!file) {
    log::Warning("The window has no icon: " + path + " " + whyNot);
    return;
  }
  std::vector<uint8_t> bytes(file->begin(), file->end());
  std::string why;
  SDL_Surface* icon = DecodePicture(bytes, &why);
  if (!icon) {
    log::Warning("The window has no icon: " + path + " cannot be decoded (" + (why.empty() ? "no PNG, JPEG or BMP picture" : why) + ")");
    return;
  }
  SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
  SDL_FreeSurface(icon);
}

}  // namespace engine::render
