/*
 * Starts, refreshes and finishes one load's progress record; ResManager works out the figures.
 */
#include "res/res_async_result.h"

#include "res/res_manager.h"

// An empty list still counts as loading; only null does not.
ResAsyncResult::ResAsyncResult(const std::vector<ResItem*>* list) : isLoading(list != nullptr), hasResItemList(list != nullptr) {
  if (list) resItemList = *list;
}

ResAsyncResult* ResAsyncResult::UpdateProgress() {
  ResManager::UpdateResAsyncResultProgress(*this);
  return this;
}

ResAsyncResult* ResAsyncResult::SetObj(ResLoaded result) {
  obj = std::move(result);
  isLoading = false;
  return this;
}
