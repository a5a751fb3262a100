#pragma once
// The pool-and-play scheme the rewarded and the interstitial managers share: the loaded, not yet
// played ads (newest first, so the last entry is the oldest), the ad being played, its result
// callback, and the routine that tops the pool up. What an ad's events mean stays with each manager,
// which hands its handlers in; the pool only makes sure that events of any ad but the played one are
// ignored.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_reporting.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "sched/coroutine_manager.h"

template <class LoadedAd, class Result>
class AdPool {
 public:
  using Ad = std::shared_ptr<LoadedAd>;
  using Callback = std::function<void(Result)>;
  using Load = void (*)(const std::string&, const platform::ads::RequestOptions&, platform::ads::LoadCompletion<LoadedAd>);

  // The manager's handlers: `loaded` runs after an ad went into the pool, the others for the played
  // ad only.
  struct Handlers {
    void (*loaded)();
    void (*failedToLoad)(const platform::ads::AdFailure&);
    void (*opening)();
    void (*failedToShow)(const platform::ads::AdFailure&);
    void (*closed)();
    void (*paid)(const platform::ads::ImpressionValue&);
  };

  static constexpr size_t prepareAdNum = 2;

  AdPool(platform::analytics::AdType adType, Load load, Handlers handlers) : adType_(adType), load_(load), handlers_(handlers) {}

  // Stores the routine host and the ad-unit identifier; false (and nothing changes) when already done.
  bool Init(engine::Component* routineHost, const std::string& adUnitId) {
    if (adUnitId_) return false;
    host_ = routineHost;
    adUnitId_ = adUnitId;
    return true;
  }
  const std::optional<std::string>& adUnitId() const { return adUnitId_; }
  size_t size() const { return list_.size(); }
  bool playing() const { return played_ != nullptr; }

  // Starts the prepare routine on the host (no host before Init: nothing to load for yet).
  void StartPrepare(float delay, bool isAdd) {
    if (engine::Component* h = host_.get()) h->StartRoutine(Prepare(delay, isAdd));
  }

  // Some pooled ad can be shown; the pool is not changed.
  bool CanShowAd() const {
    for (auto it = list_.rbegin(); it != list_.rend(); ++it)
      if (*it && (*it)->CanShow()) return true;
    return false;
  }

  // Takes the oldest showable ad out of the pool and makes it the played one, with `callback` as the
  // play's callback. Entries that cannot be shown (expired or used) are dropped on the way, not
  // destroyed; null when none could be shown, and the pool is then empty.
  Ad TakeOldestShowable(Callback& callback) {
    while (!list_.empty()) {
      Ad ad = list_.back();
      Remove(ad);
      if (ad && ad->CanShow()) {
        played_ = ad;
        callback_ = std::move(callback);
        return ad;
      }
    }
    return nullptr;
  }

  // Destroys the played ad and clears it: the play is over.
  void EndPlay() {
    if (played_) played_->Destroy();
    played_ = nullptr;
  }

  // Hands the result to the play's callback on the next frame; the deferred call holds its own copy,
  // so a play started before it runs keeps its own callback.
  void ExecuteCallback(Result result) {
    if (!callback_) return;
    Callback taken = std::move(callback_);
    callback_ = nullptr;
    CoroutineManager::CallLater(Action::from([taken, result] { taken(result); }));
  }

  void Report(platform::analytics::AdAction action) const { ReportAdEvent(action, adType_, adUnitId_.value_or("")); }

 private:
  engine::Routine Prepare(float delay, bool isAdd) {
    if (delay > 0) co_await engine::Wait{delay};
    size_t target = isAdd ? prepareAdNum : 1;
    // One run asks for one ad at most; loads in flight are not counted.
    if (list_.size() < target) {
      Make();
      Report(platform::analytics::AdAction::Request);
    }
  }

  void Make() {
    load_(*adUnitId_, platform::ads::RequestOptions{}, [this](Ad ad, std::optional<platform::ads::AdFailure> error) {
      if (!ad) {
        handlers_.failedToLoad(error.value_or(platform::ads::AdFailure{}));
        return;
      }
      std::weak_ptr<LoadedAd> self = ad;
      ad->events.opened = [this, self] {
        if (IsPlayed(self)) handlers_.opening();
      };
      ad->events.failedToShow = [this, self](const platform::ads::AdFailure& e) {
        if (IsPlayed(self)) handlers_.failedToShow(e);
      };
      ad->events.paid = [this, self](const platform::ads::ImpressionValue& v) {
        if (IsPlayed(self)) handlers_.paid(v);
      };
      ad->events.closed = [this, self] {
        if (IsPlayed(self)) handlers_.closed();
      };
      list_.insert(list_.begin(), std::move(ad));
      handlers_.loaded();
    });
  }

  // The played ad is the only one whose events count; `self` tells which ad an event came from.
  bool IsPlayed(const std::weak_ptr<LoadedAd>& self) const {
    auto ad = self.lock();
    return ad && ad == played_;
  }

  void Remove(const Ad& ad) {
    if (auto it = std::find(list_.begin(), list_.end(), ad); it != list_.end()) list_.erase(it);
  }

  platform::analytics::AdType adType_;
  Load load_;
  Handlers handlers_;
  std::optional<std::string> adUnitId_;
  engine::Ref<engine::Component> host_;
  Ad played_;
  std::vector<Ad> list_;
  Callback callback_;
};
