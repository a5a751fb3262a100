#pragma once
// The host's manager of the script runtime: Init loads the game's script assembly from its bundle
// into a new script domain, prepares the domain (callback shapes and converters, cross-binding
// adaptors, value binders, redirections, then the optional direct-call bindings) and calls the
// game's startup function. Every failure propagates to the caller (the boot controller).
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "script/script_domain.h"
#include "script/script_files.h"

// A failure of the script start-up; the message says which step failed and why.
class ScriptStartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptRuntimeManager {
 public:
  static constexpr const char* kAssemblyKey = script_files::kAssemblyKey;
  static constexpr const char* kSignatureKey = script_files::kSignatureKey;
  static constexpr const char* kPublicKeyFile = script_files::kPublicKeyFile;
  static constexpr const char* kSymbolsKey = script_files::kSymbolsKey;
  static constexpr const char* kSymbolsSignatureKey = script_files::kSymbolsSignatureKey;

  // `startupFunc` is "Type.Method" (split at the last "."); null is a failure, and so is a startup
  // function the assembly does not have (the message says what it found instead).
  static void Init(const std::optional<std::string>& startupFunc);

  // Why the script bundle's file cannot give Init its assembly (it does not open, its assembly
  // asset is missing or damaged, or its signature does not match the package's key); empty when
  // it can, or when there is no such file to look at. Nothing of the bundle runs.
  static std::string ScriptBundleFault();

  static void RegisterCrossBindingAdaptor(script::ScriptDomain& domain);
  static void RegisterValueTypeBinder(script::ScriptDomain& domain);

 private:
  static void RegisterDelegate();
  static void RegisterRedirection();

  static inline std::unique_ptr<script::ScriptDomain> scriptDomain;
};
