#pragma once
// Canvases and cameras. A root object with a Canvas is the root of a UI tree: its rectangle is the
// screen (divided by the scale factor when a reference resolution is set, as a canvas scaler does)
// and its local scale is that factor, so every layout node below lands in screen pixels.
//
// The canvas renders through its world camera: cameras draw in depth order, each clearing the
// target as it says and then drawing the canvases that name it; canvases without a camera draw last,
// over everything. Among canvases of one camera the higher sorting order is drawn later (in front).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"
#include "engine/ui/layout_node.h"

namespace engine::ui {

// The screen in pixels; the renderer sets it from its target (default 720 x 1280, a phone held
// upright).
void SetScreenSize(Vector2 size);
Vector2 ScreenSize();

class Camera : public CloneableComponent<Camera> {
 public:
  enum class Clear { Color, Depth, Nothing };
  std::string_view typeName() const override { return "Camera"; }
  // {"clear":"color"|"depth"|"nothing","backgroundColor":[r,g,b,a],"depth":0}
  void Configure(const nlohmann::json& settings) override;

  Clear clear = Clear::Color;
  Color backgroundColor{0, 0, 0, 1};
  float depth = 0;
};

class Canvas : public CloneableComponent<Canvas> {
 public:
  std::string_view typeName() const override { return "Canvas"; }
  // {"worldCamera":"<object name>","sortingOrder":0,"layoutSize":[w,h],"match":0..1}
  // The camera object is looked up by name when first needed, so it may come later in the scene.
  void Configure(const nlohmann::json& settings) override;

  // Null when the canvas draws over everything without a camera (or its camera is gone).
  Camera* worldCamera();
  void SetWorldCamera(Camera* camera);
  int sortingOrder = 0;
  // (0, 0): no scaling, one canvas unit is one pixel.
  Vector2 layoutSize;
  // 0 follows the width, 1 the height, between them a blend (in log space, as canvas scalers do).
  float matchWidthOrHeight = 0;
  // A system dialog's canvas (a store's rating dialog, say): drawn over the layers platform
  // backends put over the UI (engine/render/overlays.h), which take no pointer while it is up.
  bool overOverlays = false;

  float scaleFactor() const;
  // True for the canvas of a UI tree; a canvas nested in another is laid out as a plain node.
  bool isRootCanvas() const;

 protected:
  void Start() override;

 private:
  Ref<Camera> camera_;
  std::string cameraName_;
};

// Root canvases of active objects, back to front: by camera depth (canvases without a camera last),
// then by sorting order, then in scene order.
std::vector<Canvas*> CanvasesInDrawOrder();
// True while an active root canvas lies over the overlays.
bool AnyCanvasOverOverlays();
// Active cameras by depth, lowest (drawn first) first.
std::vector<Camera*> CamerasInDrawOrder();

// The part of the screen an object shows in (world units): what lies below an active scroll view
// shows only within its viewport, and within every enclosing view's; unset outside every view.
using ShownArea = std::optional<Rect>;
// Whether a point of the object's own rectangle lies in its shown area (an empty area holds none).
bool Shows(const ShownArea& area, Vector2 point);

// Visits `root` and every active descendant in draw order (parent before its children, siblings in
// sibling order), with the area each shows in; inactive objects and their subtrees are skipped.
// Drawing and hit tests both walk this way, so a pointer takes only what is drawn.
void ForEachInDrawOrder(SceneObject* root, const std::function<void(SceneObject*, const ShownArea&)>& visit);

}  // namespace engine::ui
