// The stub backend on its own, linked instead of the real ones: every function of every platform
// header answers "not available" the safe way, and says so in the log, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/main_thread.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/app_services.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/java_bridge.h"
#include "platform/net.h"
#include "platform/review.h"
#include "platform/script_runtime.h"
#include "platform/signing.h"
#include "platform/social.h"
#include "platform/tasks.h"
#include "platform/text_shaper.h"

namespace {

using namespace platform;

// Builds the exact line the log must hold, so Warning("files", "Join") is "W files: Join is not
// available on this platform". TimesLogged compares whole strings, so a change of wording, spacing
// or the "W " prefix on either side makes the counts drop to 0.
std::string Warning(const std::string& facility, const std::string& function) {
  return "W " + facility + ": " + function + " is not available on this platform";
}

// Counts captured lines equal to the whole text, not lines that contain it. That keeps names
// sharing a beginning apart: a warning for "CallStatic" does not count towards "Call". Lines
// written before the capture starts are not seen.
size_t TimesLogged(const std::string& line) {
  auto lines = engine::log::Captured();
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// One call of each function, with checks of its answer; `functions` are the names it logs.
struct Case {
  // The first part of the logged line. One facility may be spread over several cases, as "files"
  // and "script runtime" are.
  std::string facility;
  // Must not be empty, since the test names the case by the first entry. The names are those that
  // reach the log, which can differ from what the case calls: tasks::Run is listed as "Enqueue",
  // and building a JavaClass as "FindClass".
  std::vector<std::string> functions;
  // Runs twice in a row, so it has to pass again from the start; the counters and flags are locals
  // for that reason. A failed ASSERT inside it leaves only this call, and the test goes on with
  // the next.
  std::function<void()> call;
};

// Not empty, so an empty digest or signature, or a refused assembly, is the stub's answer and not
// the result of having had no input.
const std::vector<uint8_t> kBytes = {1, 2, 3};

// Callbacks here are queued for the main thread, so a case checks that nothing has happened yet,
// drains the queue, then checks the outcome. The callbacks hold references to the case's locals; a
// case that returned without draining would leave them pointing at variables that are gone.
std::vector<Case> AdsCases() {
  using namespace platform::ads;
  return {
      {"ads", {"Initialize"}, [] {
         bool started = false;
         // One flag checks two things: it turns true only if the callback ran and the status
         // listed no adapters.
         Initialize([&](const StartStatus& status) { started = status.adapters.empty(); });
         EXPECT_FALSE(started) << "completes on a later frame";
         engine::MainThread::Drain();
         EXPECT_TRUE(started);
       }},
      {"ads", {"LoadRewardedAd", "LoadInterstitialAd", "LoadAppOpenAd"}, [] {
         int failed = 0;
         // Generic in its first parameter so that one lambda serves the three loaders. If the
         // error is missing, the ASSERT leaves the lambda before the counter goes up, so the final
         // count falls short of 3 as well.
         auto expectNoAd = [&](auto ad, std::optional<AdFailure> error) {
           EXPECT_EQ(ad, nullptr);
           ASSERT_TRUE(error);
           EXPECT_FALSE(error->message.empty());
           ++failed;
         };
         LoadRewardedAd("unit", {}, expectNoAd);
         LoadInterstitialAd("unit", {}, expectNoAd);
         LoadAppOpenAd("unit", {}, expectNoAd);
         EXPECT_EQ(failed, 0);
         engine::MainThread::Drain();
         EXPECT_EQ(failed, 3);
       }},
      {"ads", {"AdaptiveBannerSize"}, [] { EXPECT_EQ(AdaptiveBannerSize(kScreenWidth).height, 0); }},
      {"ads", {"CreateBannerSlot", "BannerSlot::LoadAd"}, [] {
         auto slot = CreateBannerSlot("unit", {320, 50}, BannerEdge::Bottom);
         ASSERT_NE(slot, nullptr);
         int loaded = 0, failed = 0;
         slot->events.loaded = [&] { ++loaded; };
         slot->events.failedToLoad = [&](const AdFailure&) { ++failed; };
         // Two loads queue two failures for the same slot; Destroy has to silence both, not just
         // the latest.
         slot->LoadAd({});
         slot->LoadAd({});
         slot->Destroy();  // before the frame that would have reported both failures
         engine::MainThread::Drain();
         EXPECT_EQ(loaded, 0);
         EXPECT_EQ(failed, 0) << "a destroyed slot reports nothing";
         auto other = CreateBannerSlot("unit", {320, 50}, BannerEdge::Top);
         other->events.failedToLoad = [&](const AdFailure&) { ++failed; };
         other->LoadAd({});
         other.reset();  // released before the frame: nothing to report to
         engine::MainThread::Drain();
         EXPECT_EQ(failed, 0);
         // The counterpart to the two silent slots: this one is still alive when the queue is
         // drained, so its failure does arrive and the shared counter goes from 0 to 1. Without
         // it, a stub that never reported anything would pass the checks above.
         auto kept = CreateBannerSlot("unit", {320, 50}, BannerEdge::Top);
         kept->events.failedToLoad = [&](const AdFailure&) { ++failed; };
         kept->LoadAd({});
         kept->Show();
         engine::MainThread::Drain();
         EXPECT_EQ(failed, 1);
         EXPECT_EQ(kept->GetWidthInPixels(), 0);
         EXPECT_EQ(kept->GetHeightInPixels(), 0);
       }},
      {"ads consent", {"CanRequestAds"}, [] { EXPECT_FALSE(consent::CanRequestAds()); }},
      {"ads consent", {"Update", "LoadAndShowConsentFormIfRequired"}, [] {
         int completed = 0;
         // Having no consent form to show counts as success, so both calls complete without an
         // error, and the counter reaches 2 only when each callback ran once.
         // ShowPrivacyOptionsForm differs: it is expected to report an error.
         auto noError = [&](std::optional<consent::ConsentError> error) {
           EXPECT_FALSE(error);
           ++completed;
         };
         consent::Update({}, noError);
         consent::LoadAndShowConsentFormIfRequired(noError);
         EXPECT_EQ(completed, 0);
         engine::MainThread::Drain();
         EXPECT_EQ(completed, 2);
       }},
      {"ads consent", {"Reset"}, [] { consent::Reset(); }},
      {"ads consent", {"GetPrivacyOptionsRequirementStatus"}, [] {
         EXPECT_EQ(consent::GetPrivacyOptionsRequirementStatus(), consent::PrivacyOptionsRequirementStatus::NotRequired);
       }},
      {"ads consent", {"ShowPrivacyOptionsForm"}, [] {
         // Stays empty both when the callback never runs and when it runs without an error, so the
         // one ASSERT below catches either.
         std::optional<consent::ConsentError> got;
         consent::ShowPrivacyOptionsForm([&](std::optional<consent::ConsentError> error) { got = error; });
         engine::MainThread::Drain();
         ASSERT_TRUE(got);
         EXPECT_NE(got->ToString().find("not available"), std::string::npos);
       }},
  };
}

// Each callback appends its own word, so the text records which ones ran, in what order and how
// often. Comparing it with "restricted;" therefore also rules out a second answer, which would
// give "restricted;restricted;".
struct TrackingAnswer : analytics::TrackingListener {
  std::string answer;
  void OnTrackingNotDetermined() override { answer += "not determined;"; }
  void OnTrackingRestricted() override { answer += "restricted;"; }
  void OnTrackingDenied() override { answer += "denied;"; }
  void OnTrackingAuthorized() override { answer += "authorized;"; }
};

// These services do not share one way of answering: tracking and review reply after a drain, the
// dependency check replies on another thread, and the social start-up callback is never called.
std::vector<Case> ServiceCases() {
  return {
      {"analytics", {"Initialize", "IsInitialized", "NewDesignEvent", "NewAdEvent"}, [] {
         analytics::Initialize();
         analytics::NewDesignEvent("event");
         analytics::NewAdEvent(analytics::AdAction::Show, analytics::AdType::Banner, "network", "placement");
         EXPECT_FALSE(analytics::IsInitialized());
       }},
      {"analytics", {"RequestTrackingAuthorization"}, [] {
         TrackingAnswer listener;
         // The listener is passed by address and lives on this stack frame, so the drain that
         // delivers the answer has to happen before the case returns.
         analytics::RequestTrackingAuthorization(&listener);
         EXPECT_EQ(listener.answer, "");
         engine::MainThread::Drain();
         EXPECT_EQ(listener.answer, "restricted;");
       }},
      {"app services", {appservices::kCheckName, "DefaultInstance", "HasDefaultInstance"}, [] {
         // Atomic because the callback writes them on a worker thread while this thread owns and
         // reads them.
         std::atomic<int> status{-1};
         std::atomic<bool> onWorker{false};
         auto caller = std::this_thread::get_id();
         appservices::CheckAndFixDependenciesAsync([&](appservices::DependencyStatus s) {
           status = static_cast<int>(s);
           onWorker = std::this_thread::get_id() != caller;
         });
         // Draining the main thread would not do here, as the callback runs elsewhere. This wait
         // has to come before the checks, and before the locals the callback refers to go out of
         // scope.
         appservices::WaitForPendingChecks();
         EXPECT_EQ(status, static_cast<int>(appservices::DependencyStatus::UnavailableMissing));
         EXPECT_TRUE(onWorker);
         appservices::DefaultInstance();
         EXPECT_FALSE(appservices::HasDefaultInstance());
       }},
      {"social", {"Init", "IsInitialized", "ActivateApp", "LogAppEvent"}, [] {
         bool completed = false;
         social::Init([&] { completed = true; });
         engine::MainThread::Drain();
         // Still false after the drain: the completion is dropped, not delayed, so code that waits
         // for it would wait for ever on this backend.
         EXPECT_FALSE(completed);
         EXPECT_FALSE(social::IsInitialized());
         social::ActivateApp();
         social::LogAppEvent(social::kEventCompletedTutorial, 1.0f, {{social::kParamSuccess, "1"}});
       }},
      {"text shaper", {"Fix"}, [] { EXPECT_EQ(text_shaper::Fix("سلام (1)"), "سلام (1)"); }},
      {"review", {"ReviewClient", "RequestReviewFlow", "LaunchReviewFlow"}, [] {
         review::ReviewClient client;
         auto request = client.RequestReviewFlow();
         // The launch is started from the info of a request that has not finished. Both operations
         // are then pending together, and one drain completes the two, each with its own error
         // code.
         auto launch = client.LaunchReviewFlow(request->info);
         EXPECT_FALSE(request->isDone()) << "never done inside the call that started it";
         EXPECT_FALSE(launch->isDone());
         engine::MainThread::Drain();
         ASSERT_TRUE(request->isDone() && launch->isDone());
         EXPECT_EQ(request->error, review::ReviewErrorCode::StoreNotFound);
         EXPECT_EQ(launch->error, review::ReviewErrorCode::LaunchFlowFailed);
       }},
      {"java bridge", {"FindClass"}, [] {
         try {
           // The constructor does the lookup and is expected to throw, so the failure on the next
           // line is reached only if a class was found.
           java::JavaClass timeZone("java.util.TimeZone");
           ADD_FAILURE() << "a class was found";
         } catch (const java::JavaException& e) {
           EXPECT_EQ(e.javaType(), "java.lang.ClassNotFoundException");
         }
       }},
      {"signing", {"MakeKeyPair", "PublicKeyOf", "Sign", "Verify", "Sha256", "ToHex", "FromHex"}, [] {
         auto keys = signing::MakeKeyPair();
         EXPECT_TRUE(keys.publicKey.empty() && keys.secretKey.empty());
         EXPECT_TRUE(signing::PublicKeyOf(kBytes).empty());
         EXPECT_TRUE(signing::Sign(kBytes, kBytes).empty());
         // Both buffers have the lengths the header asks for, so the refusal cannot be put down to
         // a wrong size.
         std::vector<uint8_t> signature(signing::kSignatureBytes), key(signing::kPublicKeyBytes);
         EXPECT_FALSE(signing::Verify(kBytes, signature, key)) << "nothing verifies";
         EXPECT_TRUE(signing::Sha256(kBytes).empty());
         EXPECT_EQ(signing::ToHex(kBytes), "");
         // Six hex digits for three bytes is well-formed input, so the empty result is the stub's
         // refusal and not a parsing error.
         EXPECT_FALSE(signing::FromHex("010203", 3));
       }},
  };
}

// The Java backend's functions behind a class that was found; the stub finds none, so they are
// called directly.
std::vector<Case> JavaBackendCases() {
  return {{"java bridge", {"CallStatic", "Call", "GetStatic"}, [] {
             // Passes only when a JavaException with exactly this Java type is thrown. The type
             // matters: a missing method and a missing field are reported under different names,
             // as the three calls below show.
             auto expectThrows = [](const char* javaType, const std::function<void()>& call) {
               try {
                 call();
                 ADD_FAILURE() << "no exception";
               } catch (const java::JavaException& e) {
                 EXPECT_EQ(e.javaType(), javaType);
               }
             };
             // The stub's reference type is its own (and empty); it never looks at the one it gets.
             alignas(std::max_align_t) unsigned char storage[16] = {};
             const auto& ref = *reinterpret_cast<const java::backend::Ref*>(storage);
             expectThrows("java.lang.NoSuchMethodError", [&] { java::backend::CallStatic(ref, "m", java::Kind::Void, {}); });
             expectThrows("java.lang.NoSuchMethodError", [&] { java::backend::Call(ref, "m", java::Kind::Int, {}); });
             expectThrows("java.lang.NoSuchFieldError", [&] { java::backend::GetStatic(ref, "f", java::Kind::Object); });
           }}};
}

// The queries use paths such as "/" that exist on a Unix-like system, so "not there" can only be
// the stub's answer.
std::vector<Case> FilesCases() {
  using namespace platform::files;
  return {
      {"files", {"Join", "IsDirectory", "Exists", "IsTemporaryFileName", "ReadAll", "ListFilesRecursive"}, [] {
         EXPECT_EQ(Join("a", "b"), "");
         EXPECT_FALSE(IsDirectory("/"));
         EXPECT_FALSE(Exists("/"));
         EXPECT_FALSE(IsTemporaryFileName(".tmp-a-1"));
         // Filled beforehand to show that a failed read leaves the caller's string alone instead
         // of clearing it.
         std::string out = "kept";
         EXPECT_FALSE(ReadAll("/etc/hostname", out));
         EXPECT_EQ(out, "kept");
         EXPECT_TRUE(ListFilesRecursive("/").empty());
       }},
      {"files", {"CreateDirectories", "RemoveFile", "WriteAll", "WriteAllVia"}, [] {
         std::string error;
         EXPECT_FALSE(RemoveFile("/tmp/never", &error));
         // The error text is the logged line without its "W " prefix. The string is cleared before
         // the next call, so text left by one function cannot satisfy the check on another.
         EXPECT_EQ(error, "files: RemoveFile is not available on this platform");
         error.clear();
         EXPECT_FALSE(CreateDirectories("/tmp/never", &error));
         EXPECT_EQ(error, "files: CreateDirectories is not available on this platform");
         error.clear();
         EXPECT_FALSE(WriteAll("/tmp/never/file", "x", 1, &error));
         EXPECT_FALSE(error.empty());
         error.clear();
         EXPECT_FALSE(WriteAllVia("/tmp/never", "/tmp/never/file", "x", 1, &error));
         EXPECT_FALSE(error.empty());
         EXPECT_FALSE(WriteAll("/tmp/never/file", "x", 1)) << "no error text asked for";
       }},
      {"files", {"WriteAllInBackground", "PendingBackgroundWrites", "RemoveTemporaryFiles"}, [] {
         auto data = std::make_shared<std::string>("x");
         auto write = WriteAllInBackground({"/tmp/never/file"}, "", data->data(), data->size(), data,
                                           [](const void*, size_t) { return std::string(); });
         ASSERT_NE(write, nullptr);
         // The write comes back already finished and failed, so there is nothing to wait for and
         // the pending count stays 0. A refused write is a separate state, which must not be set
         // here.
         EXPECT_TRUE(write->done());
         EXPECT_FALSE(write->ok());
         EXPECT_FALSE(write->refused());
         EXPECT_FALSE(write->error().empty());
         EXPECT_EQ(PendingBackgroundWrites(), 0u);
         EXPECT_EQ(RemoveTemporaryFiles("/tmp"), 0u);
       }},
      {"files", {"IdentityOf", "RealPath", "RegularFilesWithoutLinks", "ReadWithoutLinks", "RemoveWithoutLinks"}, [] {
         EXPECT_FALSE(IdentityOf("/"));
         EXPECT_FALSE(RealPath("/"));
         EXPECT_TRUE(RegularFilesWithoutLinks("/", "etc").empty());
         EXPECT_FALSE(ReadWithoutLinks("/", "etc/hostname", 1 << 20));
         bool asked = false;
         // The callback notes that it was asked and agrees to the removal, so the false result
         // cannot come from the callback having said no.
         EXPECT_FALSE(RemoveWithoutLinks("/tmp", "never", [&](const FileIdentity&) { return asked = true; }));
         EXPECT_FALSE(asked);
       }},
  };
}

std::vector<Case> NetworkCases() {
  return {
      {"http", {"Get", "Start", "Poll", "WaitUntil", "RunningCount", "UnfinishedCount"}, [] {
         http::Start();
         // Covers both forms of the second argument, a plain number and GetOptions, and two URL
         // schemes. The failure is there as soon as Get returns, before any Poll.
         for (const auto& request : {http::Get("http://127.0.0.1:1/a", 5), http::Get("file:///etc/hostname", http::GetOptions{})}) {
           ASSERT_NE(request, nullptr);
           EXPECT_TRUE(request->isDone()) << request->url();
           EXPECT_EQ(request->result(), http::Result::ConnectionError);
           EXPECT_TRUE(request->bytes().empty());
           EXPECT_FALSE(request->error().empty());
           // Aborting a request that has already ended must not replace its result.
           request->Abort();
           EXPECT_EQ(request->result(), http::Result::ConnectionError);
         }
         http::Poll();
         // The deadline is the present moment, so the call cannot hold up the test.
         http::WaitUntil(std::chrono::steady_clock::now());
         EXPECT_EQ(http::RunningCount(), 0u);
         EXPECT_EQ(http::UnfinishedCount(), 0u);
       }},
      {"http", {"Line::Get", "Line::TakeEnded", "Line::WaitingCount"}, [] {
         http::Line line(2);
         auto request = line.Get("http://127.0.0.1:1/a", {}, 0);
         EXPECT_TRUE(request->isDone());
         EXPECT_EQ(request->result(), http::Result::ConnectionError);
         http::Poll();
         EXPECT_TRUE(line.TakeEnded().empty()) << "a request that could not wait is never among the ended";
         EXPECT_EQ(line.WaitingCount(), 0u);
       }},
      {"net", {"Resolve", "OpenUdpIPv4"}, [] {
         auto resolution = net::Resolve("localhost");
         EXPECT_FALSE(resolution.ok());
         EXPECT_TRUE(resolution.addresses.empty());
         std::string error;
         EXPECT_EQ(net::OpenUdpIPv4(error), nullptr);
         EXPECT_FALSE(error.empty());
       }},
      {"net", {"ResolveAsync", "SendAsync", "ReceiveAsync"}, [] {
         auto lookup = net::ResolveAsync("localhost");
         auto sent = net::SendAsync(nullptr, kBytes, 100);
         auto got = net::ReceiveAsync(nullptr, 100);
         // An ASSERT, so that result() is not asked of an operation that is still unfinished.
         ASSERT_TRUE(lookup.isDone() && sent.isDone() && got.isDone()) << "done at once: nothing to wait for";
         EXPECT_FALSE(lookup.result().ok());
         EXPECT_FALSE(sent.result().error.empty());
         EXPECT_EQ(sent.result().bytesSent, 0);
         EXPECT_FALSE(got.result().error.empty());
         EXPECT_TRUE(got.result().bytes.empty());
       }},
      {"tasks", {"Enqueue", "WorkerCount", "CompletedCount"}, [] {
         // Unlike the network operations, which end at once with an error, this task never becomes
         // done, so the 1 is never produced. Only its state is checked; waiting on it here would
         // gain nothing.
         auto task = tasks::Run([] { return 1; });
         EXPECT_FALSE(task.isDone()) << "the work is dropped, so waits run out";
         EXPECT_EQ(tasks::WorkerCount(), 0u);
         EXPECT_EQ(tasks::CompletedCount(), 0u);
       }},
  };
}

// Grouped by kind of answer: functions that have to deliver something throw RuntimeError, queries
// return null, false, zero or empty, and the rest need only come back without effect.
std::vector<Case> ScriptRuntimeCases() {
  using namespace platform::script;
  return {
      {"script runtime", {"Initialize", "CreateDomain", "LoadAssembly", "Invoke", "New"}, [] {
         EXPECT_THROW(Initialize(), RuntimeError);
         EXPECT_THROW(CreateDomain("game"), RuntimeError);
         EXPECT_THROW(LoadAssembly(nullptr, kBytes, "game"), RuntimeError);
         EXPECT_THROW(Invoke(nullptr, nullptr, nullptr), RuntimeError);
         EXPECT_THROW(New(nullptr), RuntimeError);
       }},
      {"script runtime",
       {"IsInitialized", "UnloadDomain", "CurrentDomain", "HasSymbols", "CorlibImage", "ImageName", "FindClass", "FullName",
        "ImageOf", "ClassOf", "IsAssignableTo", "IsValueType", "ValueSize", "FindMethod", "VirtualMethod", "IsStatic",
        "MethodName", "ParamCount", "TypeObject", "ClassOfTypeObject", "ParentOf", "FindMethodInHierarchy",
        "InstanceFields", "InternalCallNames"},
       [] {
         EXPECT_FALSE(IsInitialized());
         UnloadDomain(nullptr);
         EXPECT_EQ(CurrentDomain(), nullptr);
         EXPECT_FALSE(HasSymbols(nullptr));
         EXPECT_EQ(CorlibImage(), nullptr);
         EXPECT_EQ(ImageName(nullptr), "");
         EXPECT_EQ(FindClass(nullptr, "Game.Main"), nullptr);
         // Both overloads log under the one name "FindClass", so the four calls made over the two
         // runs must still leave a single line.
         EXPECT_EQ(FindClass(nullptr, "Game", "Main"), nullptr);
         EXPECT_EQ(FullName(nullptr), "");
         EXPECT_EQ(ImageOf(nullptr), nullptr);
         EXPECT_EQ(ClassOf(nullptr), nullptr);
         EXPECT_FALSE(IsAssignableTo(nullptr, nullptr));
         EXPECT_FALSE(IsValueType(nullptr));
         EXPECT_EQ(ValueSize(nullptr), 0);
         EXPECT_EQ(FindMethod(nullptr, "Start", 0), nullptr);
         EXPECT_EQ(VirtualMethod(nullptr, nullptr), nullptr);
         EXPECT_FALSE(IsStatic(nullptr));
         EXPECT_EQ(MethodName(nullptr), "");
         EXPECT_EQ(ParamCount(nullptr), 0);
         EXPECT_EQ(TypeObject(nullptr), nullptr);
         EXPECT_EQ(ClassOfTypeObject(nullptr), nullptr);
         EXPECT_EQ(ParentOf(nullptr), nullptr);
         EXPECT_EQ(FindMethodInHierarchy(nullptr, "Start", 0), nullptr);
         EXPECT_TRUE(InstanceFields(nullptr).empty());
         EXPECT_TRUE(InternalCallNames(nullptr).empty());
       }},
      {"script runtime",
       {"Allocate", "FindField", "GetField", "SetField", "Box", "Unbox", "BooleanClass", "Int32Class", "SingleClass",
        "StringClass", "ObjectClass", "ByteClass", "NewArray", "ArrayLength", "ArrayData", "ArrayElement",
        "SetArrayElement", "ArrayElementClass", "NewString", "ToUtf8"},
       [] {
         EXPECT_EQ(Allocate(nullptr), nullptr);
         EXPECT_EQ(FindField(nullptr, "x"), nullptr);
         // A value the stub would have no reason to write, so finding 7 afterwards shows that
         // GetField did not touch the output.
         int value = 7;
         GetField(nullptr, nullptr, &value);
         EXPECT_EQ(value, 7) << "the output is left as it was";
         SetField(nullptr, nullptr, &value);
         EXPECT_EQ(Box(nullptr, &value), nullptr);
         EXPECT_EQ(Unbox(nullptr), nullptr);
         for (Class* klass : {BooleanClass(), Int32Class(), SingleClass(), StringClass(), ObjectClass(), ByteClass()})
           EXPECT_EQ(klass, nullptr);
         EXPECT_EQ(NewArray(nullptr, 3), nullptr);
         EXPECT_EQ(ArrayLength(nullptr), 0u);
         EXPECT_EQ(ArrayData(nullptr), nullptr);
         EXPECT_EQ(ArrayElement(nullptr, 0), nullptr);
         SetArrayElement(nullptr, 0, nullptr);
         EXPECT_EQ(ArrayElementClass(nullptr), nullptr);
         EXPECT_EQ(NewString("text"), nullptr);
         EXPECT_EQ(ToUtf8(nullptr), "");
       }},
      {"script runtime",
       {"DelegateInvokeMethod", "UnmanagedThunk", "ThrowIfException", "GCHandle", "AddInternalCall",
        "AddRawInternalCall", "SetPendingError", "RaiseInScript", "CollectGarbage", "RuntimeThreadStack"},
       [] {
         EXPECT_EQ(DelegateInvokeMethod(nullptr), nullptr);
         EXPECT_EQ(UnmanagedThunk(nullptr), nullptr);
         EXPECT_NO_THROW(ThrowIfException(nullptr));
         GCHandle handle(nullptr);
         EXPECT_FALSE(handle);
         EXPECT_EQ(handle.get(), nullptr);
         // Moving an empty handle has to give another empty one, with neither the move nor the two
         // destructors needing a runtime.
         GCHandle moved = std::move(handle);
         EXPECT_FALSE(moved);
         AddInternalCall("Game.Host::Call", nullptr);
         AddRawInternalCall("Game.Host::Call", nullptr);
         // From here to CollectGarbage there is no result to check: the calls pass by returning,
         // and the test's log count shows that they were reached.
         SetPendingError(ErrorKind::Argument, "bad");
         RaiseInScript(nullptr);
         CollectGarbage();
         EXPECT_TRUE(RuntimeThreadStack(std::chrono::milliseconds(10)).empty());
         // Not among the listed functions: the exception type can be built without a runtime and
         // gives back the null original it was handed.
         ScriptException exception("System.Exception", "message", "", nullptr);
         EXPECT_EQ(exception.original(), nullptr);
       }},
  };
}

// Runs the cases in order and then checks the log for each. A new platform function is covered
// only once some case both calls it and lists its name; nothing here finds a forgotten one.
TEST(StubBackend, EveryFunctionAnswersNotAvailableAndLogsItOnce) {
  engine::MainThread::BindToCurrentThread();
  // Has to come before the first call into the stub. As each warning is written once, one logged
  // earlier would be missed here and counted as 0.
  engine::log::StartCapture();
  std::vector<Case> cases;
  for (auto group : {AdsCases(), ServiceCases(), JavaBackendCases(), FilesCases(), NetworkCases(), ScriptRuntimeCases()})
    cases.insert(cases.end(), group.begin(), group.end());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facility + ": " + c.functions.front());
    c.call();
    c.call();  // the second time logs nothing new
    // Runs whatever the case left queued before the lines are counted, so that it cannot spill
    // into the next case.
    engine::MainThread::Drain();
    // Counted after both runs: 0 means the function kept silent, 2 that it repeated itself.
    for (const std::string& function : c.functions) EXPECT_EQ(TimesLogged(Warning(c.facility, function)), 1u) << function;
  }
}

// These names must come out in full even with the stub linked, where a backend function returning
// text would answer with an empty string. No capture or main-thread binding is needed, as nothing
// is queued.
TEST(StubBackend, NamesOfResultsAndStatesAreTheHeadersOwn) {
  EXPECT_STREQ(http::ResultName(http::Result::ConnectionError), "ConnectionError");
  EXPECT_STREQ(review::ErrorName(review::ReviewErrorCode::StoreNotFound), "StoreNotFound");
  EXPECT_STREQ(appservices::StatusName(appservices::DependencyStatus::UnavailableMissing), "UnavailableMissing");
  EXPECT_STREQ(ads::consent::StatusName(ads::consent::PrivacyOptionsRequirementStatus::NotRequired), "NotRequired");
  EXPECT_STREQ(analytics::AdActionName(analytics::AdAction::Show), "Show");
  EXPECT_STREQ(analytics::AdTypeName(analytics::AdType::Banner), "Banner");
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ((ads::AdFailure{-1, "platform", "m"}.ToString()), R"({ "Code": -1, "Domain": "platform", "Message": "m" })");
}

}  // namespace
