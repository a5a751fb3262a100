#pragma once
// A script domain per test case: the test assembly (tests/script/cs/) in a bundle of the package
// folder, the catalogue entry for it, a running CoroutineManager, the host API tables of the layers
// above the script host (as the player adds them), and helpers to call script code.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boot/registration.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/registration.h"
#include "platform/script_runtime.h"
#include "platform/signing.h"
#include "res/res_manager.h"
#include "sched/coroutine_manager.h"
#include "script/script_domain.h"
#include "script/script_runtime_manager.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace test {

class ScriptTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ui::RegisterUiComponents();
    RegisterSchedComponents();
    RegisterHostApiTables();
    boot = engine::SceneObject::Create("Boot");
    boot->AddComponent<CoroutineManager>();
    Frames(1);
  }

  static std::string TestAssembly() { return ReadFile(GAMEHOST_SCRIPT_TESTS_DLL); }

  // The script bundle in the package folder, with these entries, and its catalogue entry listing
  // `assets` (the assembly first unless told otherwise).
  void InstallBundle(const std::map<std::string, std::string>& entries,
                     const std::vector<std::string>& assets = {ScriptRuntimeManager::kAssemblyKey}) {
    ASSERT_TRUE(WriteBundle(packageDir + "/scripts.ab", entries));
    std::string list;
    for (const auto& a : assets) list += (list.empty() ? "" : ",") + a;
    ResManager::PrepareForAb(std::string("http://127.0.0.1:9"), {"scripts.ab", list, "100", "1", "", ""}, {"scripts.ab"});
  }
  void InstallTestAssembly() { InstallBundle({{ScriptRuntimeManager::kAssemblyKey, TestAssembly()}}); }

  void Start(const std::optional<std::string>& startupFunc = std::string("MainManager.Init")) {
    InstallTestAssembly();
    ScriptRuntimeManager::Init(startupFunc);
  }

  // Calls a static method of the test assembly with no arguments and gives its result.
  platform::script::Object* Call(const std::string& type, const std::string& method, void** args = nullptr, int count = 0) {
    namespace rt = platform::script;
    rt::Class* klass = rt::FindClass(script::ActiveDomain().game(), type);
    EXPECT_NE(klass, nullptr) << type;
    rt::Method* m = rt::FindMethod(klass, method, count);
    EXPECT_NE(m, nullptr) << type << "." << method;
    if (!m) return nullptr;
    return rt::Invoke(m, nullptr, args);
  }

  static bool Logged(const std::string& text) {
    for (const auto& line : engine::log::Captured())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  static int CountLogged(const std::string& text) {
    int n = 0;
    for (const auto& line : engine::log::Captured())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  static std::string AllLogged() {
    std::string all;
    for (const auto& line : engine::log::Captured()) all += line + "\n";
    return all;
  }

  engine::SceneObject* boot = nullptr;
};

}  // namespace test
