// The review service on a platform without a store: a request completes with StoreNotFound and a
// launch with LaunchFlowFailed, each on a later frame, never inside the call that started it.
//
// What a real backend must do (on Android the Play review API: ReviewManagerFactory.create(
// activity), requestReviewFlow(), launchReviewFlow(activity, info)); its Task listeners run on the
// Android UI thread, not on the frame thread. The backend therefore:
//   - creates one Java review manager per ReviewClient and releases it in ~ReviewClient;
//   - registers a completion listener on each Task; the listener (a native method of a small Java
//     class the port ships) only posts to the frame thread with engine::MainThread::Post, and the
//     posted work fills the operation and calls Complete();
//   - keeps the ReviewInfo Java object in a table keyed by ReviewInfo::token, and drops it once the
//     launch has completed; an unknown token completes (next frame) with LaunchFlowFailed;
//   - maps the store's errors: a failed request is RequestFlowFailed (StoreNotFound when the store
//     app is missing), a failed launch LaunchFlowFailed. A launch that completes without error
//     says nothing about whether the player rated;
//   - keeps the shared_ptr of every pending operation alive until its listener has run, even when
//     the review run that waits for it is stopped.
#include "engine/main_thread.h"
#include "platform/review.h"
#include "platform/stub/not_available.h"

namespace platform::review {

namespace {

constexpr const char* kFacility = "review";

template <class Operation>
std::shared_ptr<Operation> FailNextFrame(const char* function, ReviewErrorCode error) {
  stub::NotAvailable(kFacility, function);
  auto operation = std::make_shared<Operation>();
  engine::MainThread::Post([operation, error] {
    operation->error = error;
    operation->Complete();
  });
  return operation;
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

ReviewClient::ReviewClient() : id_(0) { stub::NotAvailable(kFacility, "ReviewClient"); }
// A real backend releases the review manager it keeps under id_; there is none here.
ReviewClient::~ReviewClient() { static_cast<void>(id_); }

std::shared_ptr<RequestFlowOperation> ReviewClient::RequestReviewFlow() {
  return FailNextFrame<RequestFlowOperation>("RequestReviewFlow", ReviewErrorCode::StoreNotFound);
}

std::shared_ptr<LaunchFlowOperation> ReviewClient::LaunchReviewFlow(const ReviewInfo&) {
  return FailNextFrame<LaunchFlowOperation>("LaunchReviewFlow", ReviewErrorCode::LaunchFlowFailed);
}

}  // namespace platform::review
