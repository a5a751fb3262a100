#pragma once
// The host's manager of the script runtime: Init loads the game's script assembly from its bundle
// into a new script domain, prepares the domain (callback shapes and converters, cross-binding
// adaptors, value binders, redirections, then the optional direct-call bindings) and calls the
// game's startup function. Every failure propagates to the caller (the boot controller).
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
  // The package's public key ("scripts.pub"), when it ships one; it checks the script assembly
  // and the content manifest. A key file that is there but unreadable or malformed throws
  // ScriptStartError: running unchecked content because a key is damaged would defeat it.
  static std::optional<std::vector<uint8_t>> PackagePublicKey();

  // `startupFunc` is "Type.Method" (split at the last "."); null is a failure, and so is a startup
  // function the assembly does not have (the message says what it found instead).
  static void Init(const std::optional<std::string>& startupFunc);

  // Ahead of Init, on the frame thread, while the loading screen waits for its bar, in two frames
  // of their own (each would make one frame about twice as long): StartRuntime starts the script
  // runtime, PrepareDomain creates the game's domain with the host API, so that Init has only the
  // game's assembly to load. Nothing of the game runs here; a failure is left for Init to meet and
  // report.
  static void StartRuntime();
  static void PrepareDomain();

  // Why the script bundle's file cannot give Init what it reads (it does not open, or its
  // assembly or its symbol file is missing, damaged or without a signature matching the package's
  // key), in Init's own words; empty when it can, or when there is no such file to look at.
  // Nothing of the bundle runs.
  static std::string ScriptBundleFault();

  static void RegisterCrossBindingAdaptor(script::ScriptDomain& domain);
  static void RegisterValueTypeBinder(script::ScriptDomain& domain);

 private:
  static void RegisterDelegate();
  static void RegisterRedirection();

  static void CreateDomain();

  static inline std::unique_ptr<script::ScriptDomain> scriptDomain;
  // Set once PrepareDomain has made the domain Init is to use.
  static inline bool domainPrepared = false;
};
