#include "engine/render/draw.h"

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include "engine/bundles/assets.h"
#include "engine/log.h"
#include "engine/render/font_chain.h"
#include "engine/render/renderer.h"

namespace engine::render {

namespace {
// Frames a texture may go undrawn before it is freed.
constexpr long kKeepFrames = 120;

struct TextPiece {
  SDL_Texture* texture = nullptr;
  SDL_Rect where{};  // inside the box
};

struct TextEntry {
  std::vector<TextPiece> pieces;
  long lastUsed = 0;
};

struct ImageEntry {
  SDL_Texture* texture = nullptr;
  long lastUsed = 0;
};

// Text, pixel size, alignments, wrapping, box size, line spacing: what changes the rasterised pieces.
using TextKey = std::tuple<std::string, int, int, int, bool, int, int, int>;

struct State {
  long frame = 0;
  std::map<TextKey, TextEntry> texts;
  std::unordered_map<std::string, ImageEntry> images;
  std::unordered_set<std::string> undecodable;  // logged once, not retried every frame
};

State& S() {
  static auto* s = new State;
  return *s;
}

void Free(TextEntry& entry) {
  for (auto& piece : entry.pieces) SDL_DestroyTexture(piece.texture);
  entry.pieces.clear();
}

TextEntry Rasterise(std::string_view utf8, const TextStyle& style, const SDL_Rect& box) {
  TextEntry entry;
  TextLayout layout = LayoutText(utf8, style, box.w, box.h);
  const SDL_Color white{255, 255, 255, 255};  // the colour is applied as a texture modulation
  for (const auto& line : layout.lines) {
    for (const auto& run : line.runs) {
      if (run.blank) continue;
      TTF_Font* font = OpenedFace(run.face, style.pixelSize);
      if (!font) continue;
      SDL_Surface* surface = TTF_RenderUTF8_Blended(font, run.text.c_str(), white);
      if (!surface) continue;
      SDL_Texture* texture = SDL_CreateTextureFromSurface(sdlRenderer(), surface);
      // Faces differ in ascent: every run sits on the line's common baseline.
      SDL_Rect where{line.x + run.x, line.y + line.ascent - TTF_FontAscent(font), surface->w, surface->h};
      SDL_FreeSurface(surface);
      if (!texture) continue;
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      entry.pieces.push_back({texture, where});
    }
  }
  return entry;
}
}  // namespace

void FillRect(const SDL_Rect& rect, SDL_Color color) {
  SDL_Renderer* r = sdlRenderer();
  if (!r) return;
  SDL_SetRenderDrawColor(r, color.r, color.g, color.b, color.a);
  SDL_RenderFillRect(r, &rect);
}

SDL_Texture* ImageTexture(const std::string& key, const std::vector<uint8_t>& bytes) {
  auto& s = S();
  SDL_Renderer* r = sdlRenderer();
  if (!r || s.undecodable.count(key)) return nullptr;
  if (auto it = s.images.find(key); it != s.images.end()) {
    it->second.lastUsed = s.frame;
    return it->second.texture;
  }
  SDL_Surface* surface = nullptr;
  if (!bytes.empty()) surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(r, surface) : nullptr;
  if (surface) SDL_FreeSurface(surface);
  if (!texture) {
    log::Warning("Cannot decode image " + key + ": " + IMG_GetError());
    s.undecodable.insert(key);
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  s.images[key] = {texture, s.frame};
  return texture;
}

SDL_Texture* AssetTexture(const Asset* asset) {
  if (!asset || asset->kind() != AssetKind::Texture2D) return nullptr;
  // The object id keeps a reloaded asset of the same name from reusing a stale texture.
  ObjectId id = asset->id();
  return ImageTexture(asset->name() + "#" + std::to_string(id.index) + "." + std::to_string(id.generation), asset->bytes());
}

void DrawImage(SDL_Texture* texture, const SDL_Rect& rect, SDL_Color color, double degreesCounterClockwise) {
  SDL_Renderer* r = sdlRenderer();
  if (!r || !texture) return;
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  if (degreesCounterClockwise == 0)
    SDL_RenderCopy(r, texture, nullptr, &rect);
  else  // SDL turns clockwise on its y-down target
    SDL_RenderCopyEx(r, texture, nullptr, &rect, -degreesCounterClockwise, nullptr, SDL_FLIP_NONE);
}

int DrawText(std::string_view utf8, const TextStyle& style, SDL_Color color, const SDL_Rect& box) {
  auto& s = S();
  SDL_Renderer* r = sdlRenderer();
  if (!r || utf8.empty() || style.pixelSize <= 0) return 0;
  TextKey key{std::string(utf8), style.pixelSize, static_cast<int>(style.horizontal), static_cast<int>(style.vertical),
              style.wrap, box.w, box.h, static_cast<int>(style.lineSpacing * 1000)};
  auto it = s.texts.find(key);
  if (it == s.texts.end()) it = s.texts.emplace(key, Rasterise(utf8, style, box)).first;
  it->second.lastUsed = s.frame;
  for (const auto& piece : it->second.pieces) {
    SDL_SetTextureColorMod(piece.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(piece.texture, color.a);
    SDL_Rect where{box.x + piece.where.x, box.y + piece.where.y, piece.where.w, piece.where.h};
    SDL_RenderCopy(r, piece.texture, nullptr, &where);
  }
  return static_cast<int>(it->second.pieces.size());
}

void TrimTextures() {
  auto& s = S();
  ++s.frame;
  for (auto it = s.texts.begin(); it != s.texts.end();) {
    if (s.frame - it->second.lastUsed <= kKeepFrames) {
      ++it;
      continue;
    }
    Free(it->second);
    it = s.texts.erase(it);
  }
  for (auto it = s.images.begin(); it != s.images.end();) {
    if (s.frame - it->second.lastUsed <= kKeepFrames) {
      ++it;
      continue;
    }
    SDL_DestroyTexture(it->second.texture);
    it = s.images.erase(it);
  }
}

void ReleaseTextures() {
  auto& s = S();
  for (auto& [key, entry] : s.texts) Free(entry);
  for (auto& [key, entry] : s.images) SDL_DestroyTexture(entry.texture);
  s.texts.clear();
  s.images.clear();
  s.undecodable.clear();
}

}  // namespace engine::render
