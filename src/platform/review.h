#pragma once
// The store's in-app review service. A client asks for a review flow (the store decides whether
// the player may be asked now), then launches that flow, which shows the store's rating dialog.
// Both steps are operations that complete on a later frame; a frame routine co_awaits them.
//
// Desktop: platform/desktop/review_desktop.cpp (a small rating dialog in the window, a failure
// that can be configured); what an Android backend must do: platform/stub/review_stub.cpp.
//
// Main thread only.
#include <cstdint>
#include <memory>

#include "engine/routine.h"

namespace platform::review {

enum class ReviewErrorCode {
  NoError,
  RequestFlowFailed,  // the store refused to hand out a review flow
  LaunchFlowFailed,   // the flow could not be shown
  StoreNotFound,      // no store app on the device
};
const char* ErrorName(ReviewErrorCode code);

// What a granted request hands to the launch; only the backend looks inside.
struct ReviewInfo {
  uint64_t token = 0;
};

// Completes with review information or an error code.
class RequestFlowOperation : public engine::AsyncOperationState {
 public:
  ReviewErrorCode error = ReviewErrorCode::NoError;
  ReviewInfo info;
};

// Completes when the dialog is done (whether the player rated or not) or with an error code.
class LaunchFlowOperation : public engine::AsyncOperationState {
 public:
  ReviewErrorCode error = ReviewErrorCode::NoError;
};

// One review service client; each review run makes its own.
class ReviewClient {
 public:
  ReviewClient();
  ~ReviewClient();
  ReviewClient(const ReviewClient&) = delete;
  ReviewClient& operator=(const ReviewClient&) = delete;

  std::shared_ptr<RequestFlowOperation> RequestReviewFlow();
  std::shared_ptr<LaunchFlowOperation> LaunchReviewFlow(const ReviewInfo& info);

 private:
  uint64_t id_;
};

}  // namespace platform::review
