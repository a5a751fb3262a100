// Script delegates handed to host code: every callback shape and converter carries its values
// unchanged, a wrapper of another shape fails with an invalid cast, and managed exceptions come
// back as C++ exceptions.
#include <functional>

#include "script/bindings/ad_results.bindings.h"
#include "engine/bundles/asset_store.h"
#include "script/callback_types.h"
#include "support/script_fixture.h"

namespace {

using script::ScriptRef;

// Members are public because the case table's lambdas reach them through a `Callbacks&`, which
// protected access would refuse.
class Callbacks : public test::ScriptTest {

 public:
  void SetUp() override {
    ScriptTest::SetUp();
    Start();
  }
  script::CallbackRegistry& registry() { return script::ActiveDomain().callbacks(); }
  // Calls the named factory on the script class Shapes, which returns the delegate under test.
  ScriptRef Delegate(const char* factory) { return Call("Shapes", factory); }
  // T is either a plain engine::Callback shape or one of the named listener, setter and getter
  // types.
  template <class T>
  T From(const char* factory) {
    return registry().FromDelegate<T>(Delegate(factory));
  }
};

// One row per shape: the factory that makes the delegate, a call with sample values, and the line
// the script must log on receiving them.
struct MethodCase {
  const char* factory;
  std::function<void(Callbacks&)> call;
  const char* expected;
};

TEST_F(Callbacks, EveryMethodShapeCarriesItsArgumentsUnchanged) {
  using engine::Callback;
  // The values are picked to reveal damage in transit: negative and fractional numbers, four
  // different colour channels, and text with two- and three-byte UTF-8 sequences. 0.1f has no
  // exact binary form, so widening it to double on the way would print extra digits.
  const std::vector<MethodCase> cases = {
      {"Vector2", [](Callbacks& t) { t.From<Callback<void(engine::Vector2)>>("Vector2")({1.5f, -2.25f}); }, "vector2 1.5 -2.25"},
      {"Text", [](Callbacks& t) { t.From<Callback<void(const std::string&)>>("Text")("h\xc3\xa9llo \xe4\xbd\xa0\xe5\xa5\xbd"); },
       "text h\xc3\xa9llo \xe4\xbd\xa0\xe5\xa5\xbd"},
      {"Object", [](Callbacks& t) { t.From<Callback<void(const std::any&)>>("Object")(std::any(true)); }, "object Boolean:True"},
      {"Float", [](Callbacks& t) { t.From<Callback<void(float)>>("Float")(0.1f); }, "float 0.1"},
      {"Bool", [](Callbacks& t) { t.From<Callback<void(bool)>>("Bool")(true); }, "bool True"},
      {"Int", [](Callbacks& t) { t.From<Callback<void(int32_t)>>("Int")(-42); }, "int -42"},
      {"Color", [](Callbacks& t) { t.From<Callback<void(engine::Color)>>("ColorSetter")({0.1f, 0.2f, 0.3f, 0.4f}); }, "color 0.1 0.2 0.3 0.4"},
      {"Rewarded", [](Callbacks& t) { t.From<Callback<void(RewardedAdResult)>>("Rewarded")(RewardedAdResult::NOT_FINISHED); },
       "rewarded NOT_FINISHED"},
      {"Interstitial", [](Callbacks& t) { t.From<Callback<void(InterstitialAdResult)>>("Interstitial")(InterstitialAdResult::FINISHED); },
       "interstitial FINISHED"},
      {"Pointer",
       [](Callbacks& t) {
         engine::ui::PointerEventData data;
         data.position = {10, 20.5f};
         data.button = 1;
         data.clickCount = 2;
         t.From<Callback<void(const engine::ui::PointerEventData&)>>("Pointer")(data);
       },
       "pointer 10 20.5 button 1 clicks 2"},
      {"Task",
       [](Callbacks& t) {
         // The task has to come from the script side, since the callback receives a wrapper around
         // a managed object.
         script::ScriptTask task{script::ScriptObject(t.Call("Shapes", "DoneTask"))};
         t.From<Callback<void(const script::ScriptTask&)>>("TaskDone")(task);
       },
       "task status RanToCompletion"},
      {"AdInspector", [](Callbacks& t) { t.From<Callback<void(const script::AdInspectorError&)>>("Inspector")({3, "no inspector"}); },
       "inspector 3 no inspector"},
      {"BoolText", [](Callbacks& t) { t.From<Callback<void(bool, const std::string&)>>("BoolText")(false, "why"); }, "bool-text False why"},
      {"AdvertisingId",
       [](Callbacks& t) { t.From<Callback<void(const std::string&, bool, const std::string&)>>("AdvertisingId")("id-1", true, "none"); },
       "ad-id id-1 True none"},
      {"ConsentForm", [](Callbacks& t) { t.From<Callback<void(const script::ConsentFormError&)>>("Consent")({-5, "offline"}); },
       "consent -5 offline"},
  };
  for (const auto& c : cases) {
    c.call(*this);
    // Exactly one line: zero would mean lost or altered values, two a delegate called twice.
    EXPECT_EQ(CountLogged(c.expected), 1) << c.factory << "\n" << AllLogged();
  }
}

// Return values travel the other way, from script to host. The comparisons return numbers built
// from their arguments, so swapped arguments show up in the result.
TEST_F(Callbacks, FunctionShapesReturnTheScriptsValue) {
  using engine::Callback;
  EXPECT_EQ(From<Callback<float()>>("FloatGetter")(), 2.75f);
  EXPECT_EQ(From<Callback<int32_t()>>("IntGetter")(), -7);
  EXPECT_EQ(From<Callback<engine::Color()>>("ColorGetter")(), (engine::Color{0.125f, 0.25f, 0.5f, 0.75f}));
  script::ScriptObject seven(Call("Shapes", "Seven")), three(Call("Shapes", "Three"));
  auto scriptObjects = From<Callback<int32_t(const script::ScriptObject&, const script::ScriptObject&)>>("CompareScriptObjects");
  // 73 is 7 * 10 + 3, and the reversed call gives 37. A bridge that cut results down to -1, 0 or 1
  // would fail as well.
  EXPECT_EQ(scriptObjects(seven, three), 73);
  EXPECT_EQ(scriptObjects(three, seven), 37);
  EXPECT_EQ((From<Callback<int32_t(const std::any&, const std::any&)>>("CompareObjects")({}, {})), -123);
  // 402 is 4 * 100 + 2; with the arguments swapped it would be 204.
  EXPECT_EQ((From<Callback<int32_t(int32_t, int32_t)>>("CompareInts")(4, 2)), 402);
}

// Goes through the named callback types, where the previous two tests used plain engine::Callback
// shapes.
TEST_F(Callbacks, EveryConverterWrapsItsShapeAndPassesValuesThrough) {
  From<script::UiAction>("Plain")();
  EXPECT_TRUE(Logged("plain called"));
  From<ResLoadedHandler>("Loaded")(ResLoaded(false));
  EXPECT_TRUE(Logged("loaded Boolean:False"));
  // A default-constructed ResLoaded holds std::monostate, which the script receives as null.
  From<ResLoadedHandler>("Loaded")(ResLoaded());
  EXPECT_TRUE(Logged("loaded null"));
  // Keep is handed the unique_ptr and gives back a plain pointer, the form in which ResLoaded
  // carries an asset.
  engine::Asset* asset = engine::asset_store::Keep(std::make_unique<engine::Asset>("Assets/Resources/a.txt", engine::AssetKind::TextAsset,
                                                                                   std::vector<uint8_t>{'h', 'i'}));
  From<ResLoadedHandler>("Loaded")(ResLoaded(asset));
  EXPECT_TRUE(Logged("loaded Asset:Asset")) << AllLogged();
  From<script::Vector2Listener>("Vector2")({-1, 0.5f});
  EXPECT_TRUE(Logged("vector2 -1 0.5"));
  From<script::TextListener>("Text")("changed");
  EXPECT_TRUE(Logged("text changed"));
  From<script::TweenFloatSetter>("Float")(0.625f);
  EXPECT_TRUE(Logged("float 0.625"));
  EXPECT_EQ(From<script::TweenFloatGetter>("FloatGetter")(), 2.75f);
  // UiAction has already logged this same line above, so the check measures the increase, not the
  // total.
  int before = CountLogged("plain called");
  From<script::TweenCallback>("Plain")();
  EXPECT_EQ(CountLogged("plain called"), before + 1);
  From<script::TweenIntSetter>("Int")(12);
  EXPECT_TRUE(Logged("int 12"));
  EXPECT_EQ(From<script::TweenIntGetter>("IntGetter")(), -7);
  From<script::TweenColorSetter>("ColorSetter")({1, 0.5f, 0.25f, 0});
  EXPECT_TRUE(Logged("color 1 0.5 0.25 0"));
  EXPECT_EQ(From<script::TweenColorGetter>("ColorGetter")(), (engine::Color{0.125f, 0.25f, 0.5f, 0.75f}));
  script::ScriptObject seven(Call("Shapes", "Seven")), three(Call("Shapes", "Three"));
  EXPECT_EQ(From<script::ScriptObjectComparison>("CompareScriptObjects")(three, seven), 37);
  From<script::BoolListener>("Bool")(false);
  EXPECT_TRUE(Logged("bool False"));
  // One value against an empty one gives 456, where two empty ones gave -123 in the test above, so
  // the script can tell an empty std::any from a filled one.
  EXPECT_EQ(From<script::ObjectComparison>("CompareObjects")(std::any(1), std::any()), 456);
  // -291 is -3 * 100 + 9, which also carries a negative argument and a negative result across.
  EXPECT_EQ(From<script::IntComparison>("CompareInts")(-3, 9), -291);
  From<script::AdvertisingIdCallback>("AdvertisingId")("0000-1111", false, "");
  EXPECT_TRUE(Logged("ad-id 0000-1111 False "));
}

// Adding and removing each build their own callback from a new factory call, so removal works by
// delegate equality and not by object identity.
TEST_F(Callbacks, AScriptListenerOfAnEngineUiEventIsCalledOncePerEventAndRemovedByAnEqualDelegate) {
  engine::ui::ClickAction onClick;
  onClick.AddListener(From<script::UiAction>("Plain"));
  onClick.Invoke();
  onClick.Invoke();
  EXPECT_EQ(CountLogged("plain called"), 2);
  // The script need not hand back the same callback object; an equal delegate is enough to empty
  // the list.
  onClick.RemoveListener(From<script::UiAction>("Plain"));
  EXPECT_EQ(onClick.listenerCount(), 0u);
  onClick.Invoke();
  EXPECT_EQ(CountLogged("plain called"), 2);
}

// A HeldCallback does not show its shape in its C++ type, so Convert accepts any target and the
// mismatch surfaces when the result is called.
TEST_F(Callbacks, AWrapperHoldingAnotherShapeFailsWithAnInvalidCastAndCallsNothing) {
  script::HeldCallback floatCallback = registry().Build<void(float)>(Delegate("Float"));
  // This conversion itself must succeed: it stands outside EXPECT_THROW, and the cast error is
  // expected from the call below.
  auto colorSetter = registry().Convert<script::TweenColorSetter>(floatCallback);
  EXPECT_THROW(colorSetter({1, 1, 1, 1}), script::InvalidCastError);
  auto handler = registry().Convert<ResLoadedHandler>(floatCallback);
  EXPECT_THROW(handler(ResLoaded(true)), script::InvalidCastError);
  // Neither line may appear, which shows that the cast is refused before the script delegate runs.
  EXPECT_FALSE(Logged("float ")) << AllLogged();
  EXPECT_FALSE(Logged("color ")) << AllLogged();
  // The same wrapper around the right shape calls through.
  registry().Convert<script::TweenFloatSetter>(floatCallback)(3);
  EXPECT_TRUE(Logged("float 3"));
}

// Type, message and stack must each survive the crossing into C++. An exception of another C++
// type would escape the catch and fail the test.
TEST_F(Callbacks, AManagedExceptionInACallbackComesBackWithTypeMessageAndStack) {
  auto callback = From<script::TweenFloatSetter>("Throwing");
  try {
    callback(1);
    FAIL() << "no exception";
  } catch (const platform::script::ScriptException& e) {
    EXPECT_EQ(e.type(), "System.ArgumentException");
    EXPECT_EQ(e.message(), "the callback broke");
    // Looks for the script class name alone, so the test does not depend on the exact layout of
    // the trace.
    EXPECT_NE(e.stackTrace().find("Shapes"), std::string::npos) << e.stackTrace();
  }
}

// `a` and `b` come from separate factory calls yet compare equal; `c` has the same signature but
// another method. RemoveListener relies on this equality.
TEST_F(Callbacks, DelegatesOfTheSameMethodAndTargetAreEqualOthersAreNot) {
  auto a = From<engine::Callback<void(float)>>("Float");
  auto b = From<engine::Callback<void(float)>>("Float");
  auto c = From<engine::Callback<void(float)>>("Throwing");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == c);
}

TEST_F(Callbacks, AnEmptyDelegateIsAnEmptyCallbackAndAShapeWithoutRegistrationIsRefused) {
  // A null delegate is not an error: it becomes a callback that tests false.
  EXPECT_FALSE(registry().FromDelegate<engine::Callback<void(float)>>(nullptr));
  // The delegate itself is valid, but no void(double) shape is registered. The refusal comes from
  // FromDelegate at once, earlier than the invalid cast above, which waits for the call.
  EXPECT_THROW((registry().FromDelegate<engine::Callback<void(double)>>(Delegate("Float"))), script::NotSupportedError);
}

}  // namespace
