/*
 * Plays the start-up screen, from its first texts to the removal of its objects. Start finds the
 * child widgets, fills them in and begins a short tween; Run then downloads in rounds, waits in
 * ShowRetry after a failed one and returns once a round succeeds. Both move `percent` with tweens
 * whose id is the component, so Kill(this) stops whichever is running. ClearLoading passes the
 * kept objects from one static list to another, and Covers reads both.
 */
#include "loading/loading.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_node.h"
#include "engine/tween.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "loading/persian_arabic_fix.h"
#include "ui/transform_utils.h"

namespace tween = engine::tween;
using engine::SceneObject;

Loading::Loading() : langDict(loading::BuildLangDict()) {}

// Holds a value from Start until ClearLoading, even if the vector inside is empty. It is allocated
// once and not freed, so no destructor runs on the refs at process exit.
std::optional<std::vector<engine::Ref<SceneObject>>>& Loading::destroyObjectList() {
  static auto* list = new std::optional<std::vector<engine::Ref<SceneObject>>>;
  return *list;
}

std::vector<engine::Ref<SceneObject>>& Loading::leavingObjects() {
  static auto* list = new std::vector<engine::Ref<SceneObject>>;
  return *list;
}

bool Loading::Covers() {
  if (destroyObjectList()) return true;
  auto& leaving = leavingObjects();
  // Refs whose object is gone test false and are dropped here, so the list empties itself as the
  // delayed destructions happen.
  std::erase_if(leaving, [](const engine::Ref<SceneObject>& object) { return !object; });
  return !leaving.empty();
}

void Loading::InitLang() { lang = loading::InitLang(langDict, langCountry); }

float Loading::barSize() const { return scrollbar ? scrollbar->size() : 0; }

void Loading::SetBar(float size) {
  if (scrollbar) scrollbar->SetSize(size);
}

void Loading::Start() {
  SceneObject* self = sceneObject();
  std::vector<engine::Ref<SceneObject>> keep;
  if (SceneObject* canvasObject = self->parent()) {
    // The canvas object must go in first: RemoveAudioListener looks for the listener on the front
    // entry.
    keep.emplace_back(canvasObject);
    if (auto* canvas = canvasObject->GetComponent<engine::ui::Canvas>(); canvas && canvas->worldCamera())
      keep.emplace_back(canvas->worldCamera()->sceneObject());
  }
  for (auto& object : keep) SceneObject::KeepAcrossScenes(object.get());
  destroyObjectList() = std::move(keep);

  // Must come before the GetStr calls below, which look texts up under `lang`.
  InitLang();

  if (auto* background = TransformUtils::FindComponent<engine::ui::Image>(self, "Gg"))
    if (auto* screen = engine::ui::RectOf(self)) {
      engine::ui::Rect area = screen->rect();
      TransformUtils::ScaleTo(background->sceneObject(), area.width, area.height);
    }

  auto child = [self](const char* name) { return self->FindChild(name); };
  auto text = [&](const char* name) { return child(name) ? child(name)->GetComponent<engine::ui::Text>() : nullptr; };
  textError = text("TextError");
  textTips = text("TextTips");
  button = child("Button") ? child("Button")->GetComponent<engine::ui::Button>() : nullptr;
  textPercent = text("TextPercent");
  circle = child("Circle");
  scrollbar = child("Scrollbar") ? child("Scrollbar")->GetComponent<engine::ui::Scrollbar>() : nullptr;

  if (auto* title = text("Text")) title->text = GetStr(loading::kTitle);
  // Tips sit at indices 3 to 5; the second argument, 3 + 3 = 6, is one past the last.
  if (textTips) textTips->text = GetStr(engine::Random::Range(loading::kFirstTip, loading::kFirstTip + loading::kTipCount));
  if (textError) textError->text = GetStr(loading::kUpdateFailure);
  SetRetryVisible(false);
  if (button) button->onClick.AddListener(engine::ui::ClickAction::Listener::bind(this, &Loading::OnRetryClick));

  percent = 0;
  // Creeps from 0 to 0.15 in two seconds, so the bar already moves before a download reports
  // progress. This setter draws the bar itself, unlike the one in Run.
  tween::To([this] { return percent; },
            [this](float v) {
              percent = v;
              SetBar(v);
            },
            0.15f, 2.0f)
      .SetEase(tween::Ease::InOutSine)
      .SetId(this);
  // Without this the bar would show its former size until the tween's first step.
  SetBar(percent);
  if (!errorText_.empty()) ShowError(errorText_);  // a failure reported before the screen started
}

namespace {
// The bundles of a start-up download that gave up, for the log.
std::string FailedUrls(const ResAsyncResult& result) {
  std::string urls;
  for (const ResItem* item : result.resItemList)
    if (item->isDownloadError) urls += (urls.empty() ? "" : ", ") + item->abUrl();
  return urls;
}
}  // namespace

engine::Routine Loading::Run() {
  for (int round = 1;; ++round) {
    // Stops the tween from Start, or it would go on writing `percent` alongside the new one.
    tween::Kill(this);
    percent = 0.15f;
    // Here `percent` is only a ceiling that rises to 1 over DUR_MIN seconds; the loops below draw
    // the bar.
    tween::To([this] { return percent; }, [this](float v) { percent = v; }, 1.0f, DUR_MIN).SetEase(tween::Ease::InOutSine).SetId(this);
    engine::Wait wait{holdsMinimumRun ? 0.1f : 0.0f};
    std::shared_ptr<ResAsyncResult> result = ResManager::LoadAbForGame();
    while (result->isLoading) {
      co_await wait;
      result->UpdateProgress();
      // The bar shows the slower of download and ceiling, but at least 0.15. With progress 0.8 and
      // `percent` 0.4 it shows 0.4; with progress 0.05 it shows 0.15.
      SetBar(std::max(0.15f, holdsMinimumRun ? std::min(result->progress, percent) : result->progress));
    }
    // Null when the result holds something other than a bool, which counts as a failed round just
    // as false does.
    const bool* allArrived = std::get_if<bool>(&result->obj);
    if (allArrived && *allArrived && !holdsMinimumRun) {
      tween::Kill(this);
      percent = 1;
      SetBar(percent);
      co_return;
    }
    if (allArrived && *allArrived) {
      // The tween has to stay alive here, since it alone raises `percent`; killing it first would
      // leave this loop waiting forever. A quick download thus still takes about the minimum run.
      while (percent < 0.99f) {
        co_await wait;
        SetBar(percent);
      }
      co_return;
    }
    tween::Kill(this);
    const std::string failed = FailedUrls(*result);
    engine::log::Warning("Start-up download failed (round " + std::to_string(round) + ") for " + failed + "; showing the retry button");
    co_await ShowRetry();
    engine::log::Warning("Retry pressed: downloading again " + failed);
  }
}

engine::Routine Loading::ShowRetry() {
  // Cleared first, so a press from an earlier round does not end this wait at once.
  isClickRetry = false;
  SetRetryVisible(true);
  for (;;) {
    co_await engine::NextFrame{};
    if (isClickRetry) {
      SetRetryVisible(false);
      co_return;
    }
  }
}

void Loading::SetRetryVisible(bool value) {
  if (textError) textError->sceneObject()->SetActive(value);
  if (button) button->sceneObject()->SetActive(value);
}

// May be called before Start, when the labels are still null: the message is stored, and Start
// calls this again with it.
void Loading::ShowError(const std::string& message) {
  errorText_ = message;
  if (textError) {
    textError->text = message;
    textError->sceneObject()->SetActive(true);
  }
  if (textTips) textTips->sceneObject()->SetActive(false);
}

void Loading::RemoveAudioListener() {
  auto& list = destroyObjectList();
  if (!list || list->empty() || !list->front()) return;
  if (auto* listener = list->front()->GetComponent<engine::AudioListener>()) listener->SetEnabled(false);
}

// Does nothing before Start or on a second call, because the list has no value then.
void Loading::ClearLoading() {
  auto& list = destroyObjectList();
  if (!list) return;
  for (auto& object : *list) {
    // The closure needs its own ref, as the list is reset below, before the timer fires.
    engine::Ref<SceneObject> doomed = object;
    // Keeps Covers true during the 0.1 s until the object is destroyed.
    leavingObjects().push_back(doomed);
    CoroutineManager::SetTimeout(0.1f, Action::from([doomed] {
                                   // Something else may have destroyed the object in the meantime.
                                   if (doomed) SceneObject::Destroy(doomed.get());
                                 }));
  }
  list.reset();
}

void Loading::OnDestroy() {
  if (circle) tween::KillTarget(circle.get());
  // The tween callbacks capture this component, so they must not outlive it.
  tween::Kill(this);
}

void RegisterLoadingComponents() {
  engine::components::Register<Loading>("Loading");
  engine::components::Register<PersianArabicFix>("PersianArabicFix");
}
