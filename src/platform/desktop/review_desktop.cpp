// Desktop review service: requests and launches complete on the next frame, as a store's do some
// time after being asked, unless the configured step fails. A launch with a window shows a rating
// dialog made of engine UI elements; any of its buttons closes it.
#include "platform/desktop/review_desktop.h"

#include <memory>
#include <string>

#include "engine/main_thread.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_node.h"
#include "platform/review.h"

namespace platform::review {

namespace {

struct State {
  desktop::FailingStep failing = desktop::FailingStep::None;
  bool showDialog = false;
  uint64_t nextClient = 1;
};
State& S() {
  static auto* s = new State;
  return *s;
}

// Completion on the next frame: the operation is never done inside the call that started it.
template <class Operation>
void CompleteNextFrame(std::shared_ptr<Operation> op, ReviewErrorCode error) {
  engine::MainThread::Post([op = std::move(op), error] {
    op->error = error;
    op->Complete();
  });
}

// Completes the launch however the dialog goes away (a button, a scene change, a destroy), so a
// waiting review run always ends.
class RatingDialog : public engine::Component {
 public:
  explicit RatingDialog(std::shared_ptr<LaunchFlowOperation> launch) : launch_(std::move(launch)) {}
  void Close() { engine::SceneObject::Destroy(sceneObject()); }

 protected:
  void OnDestroy() override {
    if (launch_ && !launch_->isDone()) launch_->Complete();
  }

 private:
  std::shared_ptr<LaunchFlowOperation> launch_;
};

engine::SceneObject* Node(const char* name, engine::SceneObject* parent, engine::Vector2 size, engine::Vector2 position) {
  auto* g = engine::SceneObject::Create(name, parent);
  auto* rect = g->AddComponent<engine::ui::LayoutNode>();
  rect->SetSizeDelta(size);
  rect->SetAnchoredPosition(position);
  return g;
}

void Label(engine::SceneObject* parent, const char* text, int fontSize, engine::Vector2 size, engine::Vector2 position) {
  auto* label = Node("Text", parent, size, position)->AddComponent<engine::ui::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
  label->color = {0.15f, 0.15f, 0.2f, 1};
  label->raycastTarget = false;
}

void AddButton(RatingDialog* dialog, engine::SceneObject* parent, const std::string& name, const char* text, engine::Vector2 size,
               engine::Vector2 position) {
  auto* g = Node(name.c_str(), parent, size, position);
  g->AddComponent<engine::ui::Image>()->color = {0.9f, 0.92f, 0.96f, 1};
  auto* button = g->AddComponent<engine::ui::Button>();
  engine::Ref<RatingDialog> ref(dialog);
  button->onClick.AddListener(engine::ui::ClickAction::Listener::from([ref] {
    if (RatingDialog* d = ref.get()) d->Close();
  }));
  Label(g, text, 24, size, {0, 0});
}

void ShowDialog(std::shared_ptr<LaunchFlowOperation> launch) {
  auto* root = engine::SceneObject::Create("ReviewDialog");
  root->AddComponent<engine::ui::LayoutNode>();
  auto* canvas = root->AddComponent<engine::ui::Canvas>();
  canvas->sortingOrder = 32000;  // over every screen of the game
  canvas->overOverlays = true;  // and over the ads, as the store's own dialog is
  canvas->referenceResolution = {720, 1280};
  canvas->matchWidthOrHeight = 0.5f;
  auto* dialog = root->AddComponent<RatingDialog>(std::move(launch));

  // The dimmed backdrop takes the pointer, so the game under the dialog gets no touch meanwhile.
  auto* shade = engine::SceneObject::Create("Shade", root);
  auto* shadeRect = shade->AddComponent<engine::ui::LayoutNode>();
  shadeRect->SetAnchorMin({0, 0});
  shadeRect->SetAnchorMax({1, 1});
  shadeRect->SetSizeDelta({0, 0});
  shade->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0.5f};

  auto* panel = Node("Panel", root, {560, 320}, {0, 0});
  panel->AddComponent<engine::ui::Image>()->color = {1, 1, 1, 1};
  Label(panel, "Enjoying the game?", 32, {520, 50}, {0, 110});
  Label(panel, "Rate it with one to five stars.", 22, {520, 40}, {0, 60});
  for (int stars = 1; stars <= 5; ++stars)
    AddButton(dialog, panel, "Star" + std::to_string(stars), std::to_string(stars).c_str(), {80, 64},
              {static_cast<float>((stars - 3) * 96), -20});
  AddButton(dialog, panel, "NotNow", "Not now", {200, 56}, {0, -110});
}

}  // namespace

const char* ErrorName(ReviewErrorCode code) {
  switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::RequestFlowFailed: return "RequestFlowFailed";
    case ReviewErrorCode::LaunchFlowFailed: return "LaunchFlowFailed";
    case ReviewErrorCode::StoreNotFound: return "StoreNotFound";
  }
  return "Unknown";
}

ReviewClient::ReviewClient() : id_(S().nextClient++) {}
ReviewClient::~ReviewClient() = default;

std::shared_ptr<RequestFlowOperation> ReviewClient::RequestReviewFlow() {
  auto op = std::make_shared<RequestFlowOperation>();
  bool fails = S().failing == desktop::FailingStep::Request;
  if (!fails) op->info.token = id_;
  CompleteNextFrame(op, fails ? ReviewErrorCode::RequestFlowFailed : ReviewErrorCode::NoError);
  return op;
}

std::shared_ptr<LaunchFlowOperation> ReviewClient::LaunchReviewFlow(const ReviewInfo& info) {
  auto op = std::make_shared<LaunchFlowOperation>();
  // A store only launches the flow it handed to this client.
  if (S().failing == desktop::FailingStep::Launch || info.token != id_) {
    CompleteNextFrame(op, ReviewErrorCode::LaunchFlowFailed);
  } else if (S().showDialog) {
    engine::MainThread::Post([op] { ShowDialog(op); });
  } else {
    CompleteNextFrame(op, ReviewErrorCode::NoError);
  }
  return op;
}

namespace desktop {
void SetFailingStep(FailingStep step) { S().failing = step; }
void SetShowDialog(bool on) { S().showDialog = on; }
}  // namespace desktop

}  // namespace platform::review
