#include "engine/render/draw.h"

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include "engine/bundles/assets.h"
#include "engine/bundles/picture.h"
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
// The same fields with the text viewed: what a lookup builds, copying nothing.
using TextView = std::tuple<std::string_view, int, int, int, bool, int, int, int>;
struct TextKeyOrder {
  using is_transparent = void;
  static TextView View(const TextKey& k) { return std::apply([](const std::string& text, auto... rest) { return TextView{text, rest...}; }, k); }
  static const TextView& View(const TextView& v) { return v; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return View(a) < View(b);
  }
};

// An image drawn at another size, kept at that size (see DrawImage).
struct ScaledKey {
  SDL_Texture* source;
  int w, h;
  bool operator==(const ScaledKey&) const = default;
};
struct ScaledKeyHash {
  size_t operator()(const ScaledKey& k) const {
    return std::hash<const void*>()(k.source) ^ (static_cast<size_t>(k.w) * 0x9e3779b97f4a7c15ull) ^ (static_cast<size_t>(k.h) << 20);
  }
};

struct State {
  long frame = 0;
  std::map<TextKey, TextEntry, TextKeyOrder> texts;  // looked up by a key that views the text
  std::unordered_map<std::string, ImageEntry> images;
  std::unordered_map<ScaledKey, ImageEntry, ScaledKeyHash> scaled;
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

SDL_Surface* DecodePicture(const std::vector<uint8_t>& bytes, std::string* why) {
  std::string refusal = picture::Refusal(bytes.data(), bytes.size());
  if (!refusal.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    if (why) *why = refusal.empty() ? "too large" : refusal;
    return nullptr;
  }
  // The decoder of the format the header names, never the guessing loader: a picture is decoded
  // only as what its size was read from.
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* surface = nullptr;
  switch (picture::ReadHeader(bytes.data(), bytes.size())->format) {
    case picture::Format::Png:
      surface = IMG_LoadPNG_RW(source);
      break;
    case picture::Format::Jpeg:
      surface = IMG_LoadJPG_RW(source);
      break;
    case picture::Format::Bmp:
      surface = IMG_LoadBMP_RW(source);
      break;
  }
  SDL_RWclose(source);
  if (!surface && why) *why = IMG_GetError();
  return surface;
}

SDL_Texture* ImageTexture(const std::string& key, const std::vector<uint8_t>& bytes) {
  auto& s = S();
  SDL_Renderer* r = sdlRenderer();
  if (!r || s.undecodable.count(key)) return nullptr;
  if (auto it = s.images.find(key); it != s.images.end()) {
    it->second.lastUsed = s.frame;
    return it->second.texture;
  }
  std::string why;
  SDL_Surface* surface = DecodePicture(bytes, &why);
  SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(r, surface) : nullptr;
  if (surface) SDL_FreeSurface(surface);
  if (!texture) {
    log::Warning("Cannot decode image " + key + ": " + (surface ? std::string(SDL_GetError()) : why));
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

namespace {
// On a target that keeps its pixels a frame may draw only part of an image (render/damage.h), and
// SDL's software stretch of a clipped image samples from slightly other places than the whole
// image does. An image drawn at another size is therefore stretched once, unclipped, into a
// texture of that size, which is then copied one to one.
SDL_Texture* AtDrawnSize(SDL_Texture* texture, int w, int h) {
  int tw = 0, th = 0;
  constexpr int kLargest = 4096;
  if (!KeepsPixels() || SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th) != 0 || (tw == w && th == h) || w <= 0 || h <= 0 ||
      w > kLargest || h > kLargest)
    return texture;
  auto& s = S();
  ScaledKey key{texture, w, h};
  if (auto it = s.scaled.find(key); it != s.scaled.end()) {
    it->second.lastUsed = s.frame;
    return it->second.texture;
  }
  SDL_Renderer* r = sdlRenderer();
  SDL_Texture* scaled = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!scaled) return texture;
  SDL_Texture* before = SDL_GetRenderTarget(r);
  if (SDL_SetRenderTarget(r, scaled) != 0) {
    SDL_DestroyTexture(scaled);
    return texture;
  }
  // The picture as it is, alpha included: tint and blending apply when the copy is drawn.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &mode);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_RenderCopy(r, texture, nullptr, nullptr);
  SDL_SetTextureBlendMode(texture, mode);
  SDL_SetRenderTarget(r, before);
  SDL_SetTextureBlendMode(scaled, mode);
  s.scaled[key] = {scaled, s.frame};
  return scaled;
}

void DropScaledCopies(SDL_Texture* source) {
  auto& scaled = S().scaled;
  for (auto it = scaled.begin(); it != scaled.end();) {
    if (it->first.source != source) {
      ++it;
      continue;
    }
    SDL_DestroyTexture(it->second.texture);
    it = scaled.erase(it);
  }
}
}  // namespace

void DrawImage(SDL_Texture* texture, const SDL_Rect& rect, SDL_Color color, double degreesCounterClockwise) {
  SDL_Renderer* r = sdlRenderer();
  if (!r || !texture) return;
  if (degreesCounterClockwise == 0) texture = AtDrawnSize(texture, rect.w, rect.h);
  SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(texture, color.a);
  if (degreesCounterClockwise == 0)
    SDL_RenderCopy(r, texture, nullptr, &rect);
  else  // SDL turns clockwise on its y-down target
    SDL_RenderCopyEx(r, texture, nullptr, &rect, -degreesCounterClockwise, nullptr, SDL_FLIP_NONE);
}

namespace {
// The rasterised pieces of a text, made on first use and kept while it is drawn.
const TextEntry* Pieces(std::string_view utf8, const TextStyle& style, const SDL_Rect& box) {
  auto& s = S();
  if (!sdlRenderer() || utf8.empty() || style.pixelSize <= 0) return nullptr;
  // Every frame lists every text: the lookup copies nothing, only a new text makes its key.
  const TextView view{utf8, style.pixelSize, static_cast<int>(style.horizontal), static_cast<int>(style.vertical), style.wrap,
                      box.w, box.h, static_cast<int>(style.lineSpacing * 1000)};
  auto it = s.texts.find(view);
  if (it == s.texts.end()) {
    TextKey key = std::apply([](std::string_view text, auto... rest) { return TextKey{std::string(text), rest...}; }, view);
    it = s.texts.emplace(std::move(key), Rasterise(utf8, style, box)).first;
  }
  it->second.lastUsed = s.frame;
  return &it->second;
}
}  // namespace

SDL_Rect TextBounds(std::string_view utf8, const TextStyle& style, const SDL_Rect& box) {
  SDL_Rect bounds = box;
  if (const TextEntry* entry = Pieces(utf8, style, box))
    for (const auto& piece : entry->pieces) {
      SDL_Rect where{box.x + piece.where.x, box.y + piece.where.y, piece.where.w, piece.where.h};
      SDL_UnionRect(&bounds, &where, &bounds);
    }
  return bounds;
}

int DrawText(std::string_view utf8, const TextStyle& style, SDL_Color color, const SDL_Rect& box) {
  SDL_Renderer* r = sdlRenderer();
  const TextEntry* entry = Pieces(utf8, style, box);
  if (!entry) return 0;
  for (const auto& piece : entry->pieces) {
    SDL_SetTextureColorMod(piece.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(piece.texture, color.a);
    SDL_Rect where{box.x + piece.where.x, box.y + piece.where.y, piece.where.w, piece.where.h};
    SDL_RenderCopy(r, piece.texture, nullptr, &where);
  }
  return static_cast<int>(entry->pieces.size());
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
    DropScaledCopies(it->second.texture);
    SDL_DestroyTexture(it->second.texture);
    it = s.images.erase(it);
  }
  for (auto it = s.scaled.begin(); it != s.scaled.end();) {
    if (s.frame - it->second.lastUsed <= kKeepFrames) {
      ++it;
      continue;
    }
    SDL_DestroyTexture(it->second.texture);
    it = s.scaled.erase(it);
  }
}

void ReleaseTextures() {
  auto& s = S();
  for (auto& [key, entry] : s.texts) Free(entry);
  for (auto& [key, entry] : s.images) SDL_DestroyTexture(entry.texture);
  for (auto& [key, entry] : s.scaled) SDL_DestroyTexture(entry.texture);
  s.scaled.clear();
  s.texts.clear();
  s.images.clear();
  s.undecodable.clear();
}

}  // namespace engine::render
