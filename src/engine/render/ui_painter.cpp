#include "engine/render/ui_painter.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <type_traits>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/bundles/assets.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/render/draw.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/scrollbar.h"

namespace engine::render {

namespace {
// How one thing is drawn, folded into one number (FNV-1a). The walk that draws is the walk that
// lists what it draws, so no change to what is drawn can escape the list.
class Hasher {
 public:
  template <class T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    AddBytes(&value, sizeof value);
  }
  void Add(std::string_view text) {
    Add(text.size());
    AddBytes(text.data(), text.size());
  }
  void Add(const SDL_Rect& r) { Add(std::array<int, 4>{r.x, r.y, r.w, r.h}); }
  void Add(const SDL_Color& c) { Add(std::array<Uint8, 4>{c.r, c.g, c.b, c.a}); }
  uint64_t value() const { return hash_; }

 private:
  void AddBytes(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ULL;
  }
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct State {
  // Set while the UI is listed instead of drawn.
  std::vector<DrawItem>* listing = nullptr;
  // What a scroll view lets its content show in (target pixels); unset outside every scroll view.
  std::optional<SDL_Rect> clip;
  // The limit the frame itself set (the areas a partial frame draws), restored after each view.
  std::optional<SDL_Rect> frameClip;
  SpriteSource source;
  uint64_t sourceGeneration = 0;  // a new source may give other pictures for the same names
  // Sprite lookups walk folders; once found (or not) they are remembered.
  std::unordered_map<std::string, Ref<Asset>> sprites;
  std::unordered_set<std::string> missing;
};

State& S() {
  static auto* s = new State;
  return *s;
}

SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out{};
  if (!SDL_IntersectRect(&a, &b, &out)) return {a.x, a.y, 0, 0};
  return out;
}

// Records one thing the frame would draw; true while listing (then nothing is drawn). Inside a
// scroll view only the part within its view can change pixels, and the view's edge is part of
// what decides them.
template <class... Fields>
bool Listed(const SDL_Rect& bounds, const Fields&... fields) {
  std::vector<DrawItem>* listing = S().listing;
  if (!listing) return false;
  Hasher hasher;
  hasher.Add(bounds);
  (hasher.Add(fields), ...);
  const std::optional<SDL_Rect>& clip = S().clip;
  if (clip) hasher.Add(*clip);
  SDL_Rect shown = clip ? Intersection(bounds, *clip) : bounds;
  if (shown.w > 0 && shown.h > 0) listing->push_back({shown, hasher.value()});
  return true;
}

// Limits drawing to the current scroll view (within the frame's own limit).
void ApplyClip() {
  auto& s = S();
  if (!sdlRenderer() || s.listing) return;
  if (!s.clip) {
    SDL_RenderSetClipRect(sdlRenderer(), s.frameClip ? &*s.frameClip : nullptr);
    return;
  }
  SDL_Rect area = s.frameClip ? Intersection(*s.clip, *s.frameClip) : *s.clip;
  if (area.w <= 0 || area.h <= 0) area = {-1, -1, 1, 1};  // nothing of it is to be drawn: draw off the target
  SDL_RenderSetClipRect(sdlRenderer(), &area);
}

// A turned image reaches out to the circle around its box.
SDL_Rect TurnedBounds(const SDL_Rect& box) {
  int reach = static_cast<int>(std::ceil(std::hypot(box.w, box.h) / 2)) + 1;
  int cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  return {cx - reach, cy - reach, 2 * reach + 1, 2 * reach + 1};
}

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_Rect ToPixels(const ui::Rect& worldRect) {
  ui::Rect r = ui::ToTopLeft(worldRect, static_cast<float>(height()));
  int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
  int x1 = static_cast<int>(std::lround(r.x + r.width)), y1 = static_cast<int>(std::lround(r.y + r.height));
  return {x0, y0, x1 - x0, y1 - y0};
}

Asset* BuiltInSprite(const std::string& sprite) {
  std::string path = sprite;
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return resources::Load<Picture>(path);
}

Asset* SpriteAsset(const std::string& sprite) {
  auto& s = S();
  if (auto it = s.sprites.find(sprite); it != s.sprites.end() && it->second) return it->second.get();
  if (s.missing.count(sprite)) return nullptr;
  Asset* asset = s.source ? s.source(sprite) : nullptr;
  if (!asset) asset = BuiltInSprite(sprite);
  if (!asset) {
    log::Warning("Image sprite not found: " + sprite);
    s.missing.insert(sprite);
    return nullptr;
  }
  s.sprites[sprite] = Ref<Asset>(asset);
  return asset;
}

// The largest rectangle of the texture's aspect that fits in `box`, centred.
SDL_Rect Fit(SDL_Texture* texture, const SDL_Rect& box) {
  int w = 0, h = 0;
  if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0) return box;
  double scale = std::min(static_cast<double>(box.w) / w, static_cast<double>(box.h) / h);
  int fw = static_cast<int>(w * scale), fh = static_cast<int>(h * scale);
  return {box.x + (box.w - fw) / 2, box.y + (box.h - fh) / 2, fw, fh};
}

void Fill(const SDL_Rect& box, SDL_Color color) {
  if (Listed(box, 'F', color)) return;
  FillRect(box, color);
}

void DrawImageNode(ui::Image& image, const SDL_Rect& box) {
  SDL_Color color = ToSdlColor(image.drawColor());
  if (!image.sprite.empty() && Listed(image.rotation == 0 ? box : TurnedBounds(box), 'I', std::string_view(image.sprite), box, color,
                                      image.preserveAspect, image.rotation))
    return;
  if (image.sprite.empty()) {
    Fill(box, color);
    return;
  }
  SDL_Texture* texture = AssetTexture(SpriteAsset(image.sprite));
  if (!texture) return;
  DrawImage(texture, image.preserveAspect ? Fit(texture, box) : box, color, image.rotation);
}

TextStyle StyleOf(const ui::Text& text) {
  TextStyle style;
  // Font sizes are in the node's units; the canvas scale (and any node scale) turns them to pixels.
  float scale = text.sceneObject() ? text.sceneObject()->lossyScale().y : 1.0f;
  style.pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * scale)));
  static constexpr HorizontalAlign kColumns[] = {HorizontalAlign::Left, HorizontalAlign::Center, HorizontalAlign::Right};
  static constexpr VerticalAlign kRows[] = {VerticalAlign::Top, VerticalAlign::Middle, VerticalAlign::Bottom};
  style.horizontal = kColumns[ui::AnchorColumn(text.alignment)];
  style.vertical = kRows[ui::AnchorRow(text.alignment)];
  style.wrap = text.wrap;
  style.lineSpacing = text.lineSpacing;
  return style;
}

void DrawNode(SceneObject* object) {
  ui::LayoutNode* rect = ui::RectOf(object);
  if (!rect) return;
  SDL_Rect box = ToPixels(rect->worldRect());
  if (auto* image = object->GetComponent<ui::Image>(); image && image->isActiveAndEnabled()) DrawImageNode(*image, box);
  if (auto* bar = object->GetComponent<ui::Scrollbar>(); bar && bar->isActiveAndEnabled() && !bar->handleRect()) {
    // A bar without a handle object still shows its handle, in the bar image's colour.
    auto* image = object->GetComponent<ui::Image>();
    SDL_Color color = image ? ToSdlColor(image->drawColor()) : SDL_Color{255, 255, 255, 255};
    color = {static_cast<Uint8>(255 - color.r / 2), static_cast<Uint8>(255 - color.g / 2), static_cast<Uint8>(255 - color.b / 2), 255};
    Fill(ToPixels(bar->handleWorldRect()), color);
  }
  if (auto* text = object->GetComponent<ui::Text>(); text && text->isActiveAndEnabled() && !text->text.empty()) {
    TextStyle style = StyleOf(*text);
    SDL_Color color = ToSdlColor(text->drawColor());
    if (S().listing) {
      // A text may run past its box (a word wider than the box, more lines than fit).
      Listed(TextBounds(text->text, style, box), 'T', std::string_view(text->text),
             std::array<int, 4>{style.pixelSize, static_cast<int>(style.horizontal), static_cast<int>(style.vertical), style.wrap ? 1 : 0},
             style.lineSpacing, color, box);
      return;
    }
    DrawText(text->text, style, color, box);
  }
}

void Clear(const ui::Camera& camera) {
  if (camera.clear != ui::Camera::Clear::Color) return;
  SDL_Color c = ToSdlColor(camera.backgroundColor);
  c.a = 255;  // the target has nothing behind it to show through
  if (Listed({0, 0, width(), height()}, 'C', c)) return;
  SDL_SetRenderDrawBlendMode(sdlRenderer(), SDL_BLENDMODE_NONE);
  FillRect({0, 0, width(), height()}, c);
  SDL_SetRenderDrawBlendMode(sdlRenderer(), SDL_BLENDMODE_BLEND);
}

// Parents before children, in sibling order, each limited to the area it shows in (the walk that
// hit tests takes the same areas).
void DrawCanvas(ui::Canvas* canvas) {
  auto& s = S();
  ui::ForEachInDrawOrder(canvas->sceneObject(), [&s](SceneObject* object, const ui::ShownArea& shown) {
    std::optional<SDL_Rect> clip;
    if (shown) clip = ToPixels(*shown);
    if (clip.has_value() != s.clip.has_value() || (clip && !SDL_RectEquals(&*clip, &*s.clip))) {
      s.clip = clip;
      ApplyClip();
    }
    DrawNode(object);
  });
  if (s.clip) {
    s.clip.reset();
    ApplyClip();
  }
}
}  // namespace

SDL_Color ToSdlColor(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

void SetSpriteSource(SpriteSource source) {
  auto& s = S();
  s.source = std::move(source);
  ++s.sourceGeneration;
  s.sprites.clear();
  s.missing.clear();
}

namespace {
// The UI under the overlays (cameras and their canvases, then canvases without one), or the
// canvases over them.
void WalkUi(bool overOverlays) {
  std::vector<ui::Canvas*> canvases = ui::CanvasesInDrawOrder();
  if (overOverlays) {
    for (ui::Canvas* canvas : canvases)
      if (canvas->overOverlays) DrawCanvas(canvas);
    return;
  }
  for (ui::Camera* camera : ui::CamerasInDrawOrder()) {
    Clear(*camera);
    for (ui::Canvas* canvas : canvases)
      if (canvas->worldCamera() == camera && !canvas->overOverlays) DrawCanvas(canvas);
  }
  for (ui::Canvas* canvas : canvases)
    if (!canvas->worldCamera() && !canvas->overOverlays) DrawCanvas(canvas);
}

void Paint(bool overOverlays) {
  if (!sdlRenderer()) return;
  auto& s = S();
  s.clip.reset();
  s.frameClip.reset();
  if (SDL_RenderIsClipEnabled(sdlRenderer())) {
    SDL_Rect area{};
    SDL_RenderGetClipRect(sdlRenderer(), &area);
    s.frameClip = area;
  }
  WalkUi(overOverlays);
  s.clip.reset();
  ApplyClip();
}
}  // namespace

void DrawUi() { Paint(false); }
void DrawUiOverOverlays() { Paint(true); }

void ListUi(std::vector<DrawItem>& items) {
  items.clear();
  // A new sprite source may show other pictures under the same names: everything changes.
  Hasher source;
  source.Add(S().sourceGeneration);
  items.push_back({{0, 0, width(), height()}, source.value()});
  S().listing = &items;
  S().clip.reset();
  WalkUi(false);
  WalkUi(true);
  S().listing = nullptr;
  S().clip.reset();
}

}  // namespace engine::render
