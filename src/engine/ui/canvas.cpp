/*
 * Finds the canvases and cameras in the scene and puts them in drawing order, and works out how
 * far a canvas is scaled to fit the screen. The walks start at the scene roots and skip inactive
 * subtrees. The screen size is shared by all canvases and read on each call, so a new size takes
 * effect at the next scale query.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/json_read.h"
#include "engine/ui/layout_node.h"

namespace engine::ui {

namespace {
Vector2& Screen() {
  static auto* size = new Vector2{720, 1280};
  return *size;
}

// A disabled canvas does not end the search, so an enabled one below it is still collected.
void CollectCanvases(SceneObject* g, std::vector<Canvas*>& out) {
  if (!g->activeSelf()) return;
  if (auto* canvas = g->GetComponent<Canvas>(); canvas && canvas->enabled()) {
    out.push_back(canvas);
    return;  // canvases below it are part of its tree
  }
  for (auto* child : g->children()) CollectCanvases(child, out);
}

void CollectCameras(SceneObject* g, std::vector<Camera*>& out) {
  if (!g->activeSelf()) return;
  for (auto& c : g->components())
    if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->enabled()) out.push_back(camera);
  for (auto* child : g->children()) CollectCameras(child, out);
}
}  // namespace

void SetScreenSize(Vector2 size) { Screen() = size; }
Vector2 ScreenSize() { return Screen(); }

void Camera::Configure(const nlohmann::json& s) {
  json::ReadChoice<ClearFlags>(s, "Camera", "clearFlags",
                              {{"solidColor", ClearFlags::SolidColor}, {"depth", ClearFlags::Depth}, {"nothing", ClearFlags::Nothing}},
                              clearFlags);
  json::ReadColor(s, "Camera", "backgroundColor", backgroundColor);
  json::ReadFloat(s, "Camera", "depth", depth);
}

void Canvas::Configure(const nlohmann::json& s) {
  json::ReadString(s, "Canvas", "worldCamera", cameraName_);
  json::ReadInt(s, "Canvas", "sortingOrder", sortingOrder);
  json::ReadVector2(s, "Canvas", "referenceResolution", referenceResolution);
  json::ReadFloat(s, "Canvas", "match", matchWidthOrHeight);
  if (referenceResolution.x < 0 || referenceResolution.y < 0)
    json::Fail("Canvas", "referenceResolution", "must be two sizes of 0 or more");
}

void Canvas::Start() {
  // A canvas is laid out by its LayoutNode; scenes need not spell one out. Not at Wake: a scene
  // may list the LayoutNode after the Canvas.
  if (!sceneObject()->GetComponent<LayoutNode>()) sceneObject()->AddComponent<LayoutNode>();
}

// The found camera is cached through a Ref. While none is held, each call looks the name up again,
// so a camera that appears later is picked up.
Camera* Canvas::worldCamera() {
  if (Camera* camera = camera_.get()) return camera;
  if (cameraName_.empty()) return nullptr;
  if (SceneObject* g = SceneObject::Find(cameraName_)) camera_ = Ref<Camera>(g->GetComponent<Camera>());
  return camera_.get();
}

void Canvas::SetWorldCamera(Camera* camera) {
  camera_ = Ref<Camera>(camera);
  // Without this, setting null would fall back to the configured name at the next lookup.
  cameraName_.clear();
}

float Canvas::scaleFactor() const {
  Vector2 screen = ScreenSize();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float byWidth = std::log2(screen.x / referenceResolution.x);
  float byHeight = std::log2(screen.y / referenceResolution.y);
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // The blend is between logarithms, so doubling on one axis and halving on the other cancel out
  // at match 0.5. With width ratio 2, height ratio 1 and match 0.5, the logs are 1 and 0, and the
  // factor is 2 to the 0.5, about 1.41.
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

bool Canvas::isRootCanvas() const {
  // Any ancestor with a canvas counts, even a disabled one.
  for (SceneObject* p = sceneObject() ? sceneObject()->parent() : nullptr; p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

std::vector<Canvas*> CanvasesInDrawOrder() {
  std::vector<Canvas*> canvases;
  for (auto* root : SceneObject::Roots()) CollectCanvases(root, canvases);
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
    Camera* ca = a->worldCamera();
    Camera* cb = b->worldCamera();
    // Exactly one of the two has a camera, and that one sorts first, so canvases without a camera
    // are drawn last.
    if ((ca == nullptr) != (cb == nullptr)) return cb == nullptr;
    if (ca && cb && ca->depth != cb->depth) return ca->depth < cb->depth;
    // Also decides between different cameras of equal depth. Full ties keep scene order because
    // the sort is stable.
    return a->sortingOrder < b->sortingOrder;
  });
  return canvases;
}

bool AnyCanvasOverOverlays() {
  for (Canvas* canvas : CanvasesInDrawOrder())
    if (canvas->overOverlays) return true;
  return false;
}

std::vector<Camera*> CamerasInDrawOrder() {
  std::vector<Camera*> cameras;
  for (auto* root : SceneObject::Roots()) CollectCameras(root, cameras);
  // Cameras of equal depth stay in the order the scene walk found them.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cameras;
}

void ForEachInDrawOrder(SceneObject* root, const std::function<void(SceneObject*)>& visit) {
  if (!root || !root->activeSelf()) return;
  visit(root);
  // By index: a visit may add children (they are drawn too) but must not remove any.
  for (size_t i = 0; i < root->children().size(); ++i) ForEachInDrawOrder(root->children()[i], visit);
}

}  // namespace engine::ui
