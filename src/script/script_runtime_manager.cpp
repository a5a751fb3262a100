#include "script/script_runtime_manager.h"

#include <utility>

#include "script/bindings/ad_results.bindings.h"
#include "engine/application.h"
#include "engine/bundles/assets.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/base/scope_exit.h"
#include "platform/files.h"
#include "platform/script_runtime.h"
#include "platform/signing.h"
#include "res/res_manager.h"
#include "script/direct_call_bindings.h"
#include "script/host_api.h"
#include "script/redirections.h"

std::optional<std::vector<uint8_t>> ScriptRuntimeManager::PackagePublicKey() {
  const std::string path = engine::Application::packageFolder() + "/" + ScriptRuntimeManager::kPublicKeyFile;
  if (!platform::files::Exists(path)) return std::nullopt;
  std::string text;
  if (!platform::files::ReadAll(path, text)) throw ScriptStartError("the package's script key " + path + " cannot be read");
  auto key = platform::signing::FromHex(text, platform::signing::kPublicKeyBytes);
  if (!key) throw ScriptStartError("the package's script key " + path + " is not a public key (64 hexadecimal digits)");
  return key;
}

namespace {

// With a package key, `bytes` must carry a matching detached signature under `signatureKey`.
void CheckSignature(const std::optional<std::vector<uint8_t>>& key, const std::vector<uint8_t>& bytes, engine::Bundle* bundle,
                    const char* signatureKey, const std::string& what) {
  if (!key) return;
  engine::Asset* signature = bundle->LoadAsset<engine::TextAsset>(signatureKey);
  if (!signature) throw ScriptStartError("the script bundle holds no signature of the " + what + " (" + signatureKey + ")");
  if (!platform::signing::Verify(bytes, signature->bytes(), *key))
    throw ScriptStartError("the " + what + "'s signature does not match the package's key");
}

// Every entry of the script bundle that Init reads, checked as Init checks it: the assembly and its
// signature, then the symbol file (optional; the runtime parses it) and its signature. Both the
// start and the repair before it go through here, so a bundle the repair passes is one Init takes.
// Throws ScriptStartError naming the first entry that fails.
struct ScriptEntries {
  std::vector<uint8_t> assembly;
  std::vector<uint8_t> symbols;
  bool hasSymbols = false;
};
ScriptEntries ReadScriptEntries(engine::Bundle& bundle, const ResItem& item, const std::optional<std::vector<uint8_t>>& key) {
  const std::string assetName(item.resFileNameList().front());
  engine::Asset* asset = bundle.LoadAsset<engine::TextAsset>(assetName);
  if (!asset) throw ScriptStartError("the script bundle " + item.abFile() + " has no asset " + assetName);
  ScriptEntries entries;
  entries.assembly = asset->bytes();
  CheckSignature(key, entries.assembly, &bundle, ScriptRuntimeManager::kSignatureKey, "script assembly");
  entries.hasSymbols = bundle.Contains(ScriptRuntimeManager::kSymbolsKey);
  if (entries.hasSymbols) {
    if (engine::Asset* file = bundle.LoadAsset<engine::TextAsset>(ScriptRuntimeManager::kSymbolsKey)) entries.symbols = file->bytes();
    CheckSignature(key, entries.symbols, &bundle, ScriptRuntimeManager::kSymbolsSignatureKey, "script assembly's symbol file");
  }
  return entries;
}

}  // namespace

std::string ScriptRuntimeManager::ScriptBundleFault() {
  const ResItem* entry = ResManager::resDict().Find(kAssemblyKey);
  if (!entry || entry->resFileNameList().empty() || !platform::files::Exists(entry->abFile())) return "";
  // Only the archive's own damage is a fault: a bundle that cannot be opened for now (no
  // descriptor or memory left, no permission) is kept, and Init reports why it failed.
  engine::Bundle::OpenFailure failure;
  engine::Bundle* bundle = engine::Bundle::LoadFromFile(entry->abFile(), &failure);
  if (!bundle) return failure.kind == engine::Bundle::OpenFailure::Damaged ? "it does not open (" + failure.reason + ")" : "";
  engine::ScopeExit unloadBundle([bundle] { bundle->Unload(true); });
  // A damaged key file is the package's fault, not the bundle's: Init reports it.
  std::optional<std::vector<uint8_t>> key;
  try {
    key = PackagePublicKey();
  } catch (const ScriptStartError&) {
  }
  try {
    ReadScriptEntries(*bundle, *entry, key);
  } catch (const ScriptStartError& e) {
    return e.what();
  }
  return "";
}

void ScriptRuntimeManager::CreateDomain() {
  scriptDomain = std::make_unique<script::ScriptDomain>("game");
  script::SetActiveDomain(scriptDomain.get());
  script::RegisterHostApi(*scriptDomain);
}

void ScriptRuntimeManager::StartRuntime() {
  if (platform::script::IsInitialized() || !engine::MainThread::IsMainThread()) return;
  try {
    platform::script::Initialize();
  } catch (const std::exception&) {
    // Init starts it again and reports what goes wrong.
  }
}

void ScriptRuntimeManager::PrepareDomain() {
  if (scriptDomain || !engine::MainThread::IsMainThread()) return;
  try {
    CreateDomain();
    domainPrepared = true;
  } catch (const std::exception&) {
    // Init makes the domain again and reports what goes wrong.
  }
}

void ScriptRuntimeManager::Init(const std::optional<std::string>& startupFunc) {
  // The runtime is only ever entered from the frame thread (a thread it never saw aborts it).
  if (!engine::MainThread::IsMainThread()) throw ScriptStartError("the script runtime can only start on the frame thread");
  // Find the script assembly: its catalogue entry and the first asset the entry lists.
  ResItem* item = ResManager::resDict().Find(kAssemblyKey);
  if (!item) throw ScriptStartError(std::string("the catalogue has no entry for \"") + kAssemblyKey + "\"");
  if (item->resFileNameList().empty()) throw ScriptStartError("the script bundle " + std::string(item->abFileName()) + " lists no asset");

  // Open its bundle directly (not through the loading API).
  engine::Bundle* bundle = engine::Bundle::LoadFromFile(item->abFile());
  if (!bundle) throw ScriptStartError("the script bundle " + item->abFile() + " cannot be opened");
  // The bundle goes on every way out of here, a failed start included.
  engine::ScopeExit unloadBundle([bundle] { bundle->Unload(true); });

  // The script domain the game will run in: made here unless PrepareDomain made it already.
  if (!std::exchange(domainPrepared, false)) CreateDomain();

  // Copy the assembly and its symbol file out and check their signatures before anything of them
  // runs; then the bundle goes.
  auto key = PackagePublicKey();
  if (!key) engine::log::Warning("The script assembly is unverified: the package holds no script key");
  ScriptEntries entries = ReadScriptEntries(*bundle, *item, key);
  unloadBundle.Now();

  // Load the assembly, with its symbols when the bundle has them; the runtime keeps its own copies.
  try {
    scriptDomain->LoadGame(entries.assembly, entries.symbols);
  } catch (const platform::script::RuntimeError& e) {
    throw ScriptStartError(std::string("the script assembly cannot be loaded: ") + e.what());
  }
  if (entries.hasSymbols && !platform::script::HasSymbols(scriptDomain->game()))
    engine::log::Warning(std::string("The script bundle's symbol file (") + kSymbolsKey +
                         ") is damaged or belongs to another assembly; stacks will not name file and line");
  entries = {};

  // Register what scripts call back through, in this order: delegate shapes, cross-binding
  // adaptors, value-type binders, redirections.
  RegisterDelegate();
  RegisterCrossBindingAdaptor(*scriptDomain);
  RegisterValueTypeBinder(*scriptDomain);
  RegisterRedirection();

  // Add the optional direct-call bindings where this build has them.
  if (auto initialize = script::direct_call_bindings::Find())
    initialize(*scriptDomain);
  else
    engine::log::Warning("CLRBindings not exists");

  // Split the startup function into its type and method.
  if (!startupFunc) throw ScriptStartError("no startup function was given");
  size_t dot = startupFunc->rfind('.');
  if (dot == std::string::npos) throw ScriptStartError("the startup function \"" + *startupFunc + "\" has no \".\" between type and method");

  // Invoke the startup function. One that is not there would leave the loading screen standing
  // with no game and no word why, so it is a failure that says what the assembly has instead.
  const std::string typeName = startupFunc->substr(0, dot), methodName = startupFunc->substr(dot + 1);
  if (!scriptDomain->InvokeStatic(typeName, methodName))
    throw ScriptStartError("the startup function " + *startupFunc + " was not found: " + scriptDomain->WhyNotInvokable(typeName, methodName));
}

void ScriptRuntimeManager::RegisterDelegate() {
  using script::ScriptObject;
  using script::ScriptTask;
  using std::string;
  script::CallbackRegistry& r = scriptDomain->callbacks();
  // Callback shapes.
  r.RegisterMethodShape<engine::Vector2>();
  r.RegisterMethodShape<const string&>();
  r.RegisterMethodShape<const std::any&>();
  r.RegisterMethodShape<float>();
  r.RegisterMethodShape<bool>();
  r.RegisterFunctionShape<float>();
  r.RegisterMethodShape<int32_t>();
  r.RegisterFunctionShape<int32_t>();
  r.RegisterMethodShape<engine::Color>();
  r.RegisterFunctionShape<engine::Color>();
  r.RegisterMethodShape<RewardedAdResult>();
  r.RegisterMethodShape<InterstitialAdResult>();
  r.RegisterMethodShape<const engine::ui::PointerEventData&>();
  r.RegisterFunctionShape<int32_t, const ScriptObject&, const ScriptObject&>();
  r.RegisterFunctionShape<int32_t, const std::any&, const std::any&>();
  r.RegisterMethodShape<const ScriptTask&>();
  r.RegisterFunctionShape<int32_t, int32_t, int32_t>();
  r.RegisterMethodShape<const script::AdInspectorError&>();
  r.RegisterMethodShape<bool, const string&>();
  r.RegisterMethodShape<const string&, bool, const string&>();
  r.RegisterMethodShape<const script::ConsentFormError&>();
  // Callback converters.
  r.RegisterConverter<script::UiAction>();
  r.RegisterConverter<ResLoadedHandler, void(const std::any&)>();
  r.RegisterConverter<script::Vector2Listener>();
  r.RegisterConverter<script::TextListener>();
  r.RegisterConverter<script::TweenFloatSetter>();
  r.RegisterConverter<script::TweenFloatGetter>();
  r.RegisterConverter<script::TweenCallback>();
  r.RegisterConverter<script::TweenIntSetter>();
  r.RegisterConverter<script::TweenIntGetter>();
  r.RegisterConverter<script::TweenColorSetter>();
  r.RegisterConverter<script::TweenColorGetter>();
  r.RegisterConverter<script::ScriptObjectComparison>();
  r.RegisterConverter<script::BoolListener>();
  r.RegisterConverter<script::ObjectComparison>();
  r.RegisterConverter<script::IntComparison>();
  r.RegisterConverter<script::AdvertisingIdCallback>();
}

void ScriptRuntimeManager::RegisterCrossBindingAdaptor(script::ScriptDomain& domain) {
  domain.RegisterCrossBindingAdaptor("ScriptComponent");
  domain.RegisterCrossBindingAdaptor("System.Collections.IEnumerator");
}

void ScriptRuntimeManager::RegisterValueTypeBinder(script::ScriptDomain& domain) {
  domain.RegisterValueTypeBinder("Vector2", sizeof(engine::Vector2), 2);
  domain.RegisterValueTypeBinder("Vector3", sizeof(engine::Vector3), 3);
  domain.RegisterValueTypeBinder("Quaternion", sizeof(engine::Quaternion), 4);
}

void ScriptRuntimeManager::RegisterRedirection() {
  for (const auto& [name, genericArguments] : scriptDomain->PublicMethods("SceneObject")) {
    if (genericArguments != 1) continue;
    if (name == "AddComponent")
      scriptDomain->RegisterRedirection("SceneObject.AddComponent`1", &script::AddComponentRedirection);
    else if (name == "GetComponent")
      scriptDomain->RegisterRedirection("SceneObject.GetComponent`1", &script::GetComponentRedirection);
  }
}
