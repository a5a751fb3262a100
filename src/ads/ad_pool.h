#pragma once
// The pool-and-play scheme the rewarded and the interstitial managers share: the loaded, not yet
// played ads (newest first, so the last entry is the oldest), the ad being played, its result
// callback, the routine that tops the pool up, and the steps both managers take alike (a second
// Init, the answers to a play that cannot start, a load, a failed load, an opening), with the log
// lines named after the manager. What a failed show, a close and a reward mean stays with each
// manager, which hands its handlers in; the pool only makes sure that events of any ad but the
// played one are ignored.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_reporting.h"
#include "ads/app_open_ad_manager.h"
#include "engine/log.h"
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

  // How the manager names itself in the log ("RewardedAdManager", "RewardedAd"), and how long it
  // waits before it loads again after a failure.
  struct Names {
    const char* manager;
    const char* ad;
    float retryDelay;
  };

  static constexpr size_t prepareAdNum = 2;

  AdPool(platform::analytics::AdType adType, Names names, Load load, Handlers handlers)
      : adType_(adType), names_(names), load_(load), handlers_(handlers) {}

  // The manager's Init: the first one stores the host and the identifier and starts loading; any
  // later one only warns.
  void InitOnce(engine::Component* routineHost, const std::string& adUnitId) {
    if (!Init(routineHost, adUnitId)) {
      // The system's own text, kept in Chinese: log readers and tests match it as it stands.
      engine::log::Warning(std::string(names_.manager) + "不允许重复执行初始化");
      return;
    }
    StartPrepare(0, false);
  }

  // The answers of a play that cannot start at all: a null callback is refused with an error in the
  // log, and a play while one runs gets `playing` at once (the running play keeps its callback).
  // True when the play was answered so.
  bool RefusePlay(const Callback& callback, Result playing) const {
    if (!callback) {
      engine::log::Error(std::string(names_.manager) + ".Play needs a result callback");
      return true;
    }
    if (played_) {
      callback(playing);
      return true;
    }
    return false;
  }

  // Takes the oldest showable ad for a play (see TakeOldestShowable). When none could be shown but
  // the pool held some, it loads again at once, towards a full pool when `refillToFull` (one ad
  // otherwise); the caller then answers that no ad is ready.
  Ad TakeForPlay(Callback& callback, bool refillToFull) {
    const size_t held = list_.size();
    if (Ad ad = TakeOldestShowable(callback)) return ad;
    if (held > 0) StartPrepare(0, refillToFull);
    return nullptr;
  }

  // An ad went into the pool: logged, reported, and the pool topped up a little later.
  void OnLoaded() {
    engine::log::Info(std::string(names_.ad) + " OnAdLoaded");
    Report(platform::analytics::AdAction::Loaded);
    StartPrepare(2.0f, true);
  }

  // A load failed: logged, and the next load waits the retry delay.
  void OnFailedToLoad(const platform::ads::AdFailure& error) {
    engine::log::Warning(std::string(names_.ad) + " OnAdFailedToLoad: " + error.message);
    StartPrepare(names_.retryDelay, false);
  }

  // The played ad opened: no app-open ad may show over it, and the manager's show event fires.
  template <class Event>
  void OnOpening(Event& onShow) {
    engine::log::Info(std::string(names_.ad) + " OnAdOpening");
    ++AppOpenAdManager::preventTimes;
    onShow.Invoke();
  }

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
  Names names_;
  Load load_;
  Handlers handlers_;
  std::optional<std::string> adUnitId_;
  engine::Ref<engine::Component> host_;
  Ad played_;
  std::vector<Ad> list_;
  Callback callback_;
};
