#pragma once
// Progress and result of an asynchronous load.
#include <cstdint>
#include <vector>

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

  // What the figures were last worked out from: while no entry's presence changed, the same
  // requests run and each shows the same progress, they are the same, and a long list is not read
  // again every time the loading screen asks (ResManager::UpdateResAsyncResultProgress).
  struct ProgressBasis {
    bool known = false;
    uint64_t presenceVersion = 0;
    uint64_t requestsVersion = 0;
    size_t listSize = 0;
    std::vector<float> requestProgress;  // of ResManager::ItemsWithRequest, in its order
    float bytesLoaded = 0, bytesTotal = 0;
  };
  ProgressBasis progressBasis;
};
