#pragma once
// Progress and result of an asynchronous load.
#include <vector>

#include "res/progress_sums.h"
#include "sched/handlers.h"

struct ResItem;

struct ResAsyncResult {
  // A null list (nullptr) marks a load that ended at once.
  explicit ResAsyncResult(const std::vector<ResItem*>* list);

  float bytesLoaded = 0;
  float bytesTotal = 0;
  float progress = 0;
  bool isLoading = false;
  ResLoaded obj;  // nothing for null
  bool hasResItemList = false;
  std::vector<ResItem*> resItemList;

  ResAsyncResult* UpdateProgress();
  ResAsyncResult* SetObj(ResLoaded result);

  // What the byte figures are kept from, so that an update costs what changed since the last one
  // (ResManager::UpdateResAsyncResultProgress).
  ProgressSums progressSums;
};
