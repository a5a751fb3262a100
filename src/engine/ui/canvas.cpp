/*
 * Orders the scene's cameras and canvases for drawing and walks an object tree together with the
 * area each object shows in. The order is worked out afresh from the scene roots at each call, so
 * no list has to be kept up to date when objects come and go. The walk hands each object the area
 * its parent passed down, narrowed at each active scroll view that has a viewport. The screen size
 * is shared state that the canvas scale factor is derived from.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/json_read.h"
#include "engine/ui/layout_node.h"
#include "engine/ui/scroll_view.h"

namespace engine::ui {

namespace {
Vector2& Screen() {
  // Allocated once and not deleted, so the size stays readable while other statics are destroyed
  // at exit.
  static auto* size = new Vector2{720, 1280};
  return *size;
}

void CollectCanvases(SceneObject* g, std::vector<Canvas*>& out) {
  if (!g->activeSelf()) return;
  if (auto* canvas = g->GetComponent<Canvas>(); canvas && canvas->enabled()) {
    out.push_back(canvas);
    return;  // canvases below it are part of its tree
  }
  // Also reached when the object's own canvas is disabled, so an enabled canvas further down still
  // gets collected.
  for (auto* child : g->children()) CollectCanvases(child, out);
}

void CollectCameras(SceneObject* g, std::vector<Camera*>& out) {
  if (!g->activeSelf()) return;
  // Goes through the components one by one, so an object with two enabled cameras adds both.
  for (auto& c : g->components())
    if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->enabled()) out.push_back(camera);
  for (auto* child : g->children()) CollectCameras(child, out);
}
}  // namespace

void SetScreenSize(Vector2 size) { Screen() = size; }
Vector2 ScreenSize() { return Screen(); }

void Camera::Configure(const nlohmann::json& s) {
  json::ReadChoice<Clear>(s, "Camera", "clear",
                              {{"color", Clear::Color}, {"depth", Clear::Depth}, {"nothing", Clear::Nothing}},
                              clear);
  json::ReadColor(s, "Camera", "backgroundColor", backgroundColor);
  json::ReadFloat(s, "Camera", "depth", depth);
}

void Canvas::Configure(const nlohmann::json& s) {
  json::ReadString(s, "Canvas", "worldCamera", cameraName_);
  json::ReadInt(s, "Canvas", "sortingOrder", sortingOrder);
  json::ReadVector2(s, "Canvas", "layoutSize", layoutSize);
  json::ReadFloat(s, "Canvas", "match", matchWidthOrHeight);
  // Zero passes on purpose: a zero on either side makes scaleFactor() return 1.
  if (layoutSize.x < 0 || layoutSize.y < 0)
    json::Fail("Canvas", "layoutSize", "must be two sizes of 0 or more");
}

void Canvas::Start() {
  // A canvas is laid out by its LayoutNode; scenes need not spell one out. Not at Wake: a scene
  // may list the LayoutNode after the Canvas.
  if (!sceneObject()->GetComponent<LayoutNode>()) sceneObject()->AddComponent<LayoutNode>();
}

Camera* Canvas::worldCamera() {
  if (Camera* camera = camera_.get()) return camera;
  if (cameraName_.empty()) return nullptr;
  // The name is resolved here and the result kept in camera_. While nothing is found, or after the
  // camera is destroyed, the next call looks the name up again.
  if (SceneObject* g = SceneObject::Find(cameraName_)) camera_ = Ref<Camera>(g->GetComponent<Camera>());
  return camera_.get();
}

void Canvas::SetWorldCamera(Camera* camera) {
  camera_ = Ref<Camera>(camera);
  // Without this, passing null or losing the new camera later would bring the configured one back
  // through the name lookup.
  cameraName_.clear();
}

float Canvas::scaleFactor() const {
  Vector2 screen = ScreenSize();
  if (layoutSize.x <= 0 || layoutSize.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // Blending logarithms makes doubling and halving weigh the same. A 720 x 1280 layout on a 1440 x
  // 1280 screen gives 1 and 0; match 0.5 yields 2^0.5, about 1.41, where a plain average of the
  // factors would give 1.5.
  float byWidth = std::log2(screen.x / layoutSize.x);
  float byHeight = std::log2(screen.y / layoutSize.y);
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

bool Canvas::isRootCanvas() const {
  for (SceneObject* p = sceneObject() ? sceneObject()->parent() : nullptr; p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

std::vector<Canvas*> CanvasesInDrawOrder() {
  std::vector<Canvas*> canvases;
  for (auto* root : SceneObject::Roots()) CollectCanvases(root, canvases);
  // The sort must be stable: canvases that compare equal keep the scene order in which they were
  // collected.
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) {
    Camera* ca = a->worldCamera();
    Camera* cb = b->worldCamera();
    // Just one of the two has a camera here, and that one goes first; the canvas without a camera
    // lands later and so in front.
    if ((ca == nullptr) != (cb == nullptr)) return cb == nullptr;
    if (ca && cb && ca->depth != cb->depth) return ca->depth < cb->depth;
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
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cameras;
}

namespace {

Rect Intersection(const Rect& a, const Rect& b) {
  float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  // Areas that don't meet give a negative size, cut to 0: spans 0..10 and 20..30 give 10 - 20 =
  // -10. The result stays a set but empty area, since an unset one would mean no limit at all.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The area an object's children show in: its own area, narrowed to its scroll view's viewport (a
// view's own picture is not limited by itself).
ShownArea AreaOfChildren(SceneObject* object, const ShownArea& outer) {
  auto* view = object->GetComponent<ScrollView>();
  if (!view || !view->isActiveAndEnabled()) return outer;
  LayoutNode* viewport = view->viewport();
  if (!viewport) return outer;
  Rect shown = viewport->worldRect();
  return outer ? Intersection(*outer, shown) : shown;
}

void Walk(SceneObject* object, const ShownArea& area, const std::function<void(SceneObject*, const ShownArea&)>& visit) {
  if (!object->activeSelf()) return;
  visit(object, area);
  if (object->children().empty()) return;
  // Worked out after the visit and once for all children, so a change the visit makes to the
  // scroll view already counts for them.
  ShownArea inner = AreaOfChildren(object, area);
  // By index: a visit may add children (they are drawn too) but must not remove any.
  for (size_t i = 0; i < object->children().size(); ++i) Walk(object->children()[i], inner, visit);
}

}  // namespace

bool Shows(const ShownArea& area, Vector2 point) {
  // The size test keeps an empty area from holding a point on its edge, whatever Contains says
  // about borders.
  return !area || (area->width > 0 && area->height > 0 && area->Contains(point));
}

void ForEachInDrawOrder(SceneObject* root, const std::function<void(SceneObject*, const ShownArea&)>& visit) {
  if (root) Walk(root, std::nullopt, visit);
}

}  // namespace engine::ui
