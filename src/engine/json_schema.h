#pragma once
// A JSON Schema (draft 7) parsed once and used to check documents: the ads steering file is checked
// against its schema, and the tests check every scene and prefab against the published format.
// valijson does the work; it is a large template library, so only json_schema.cpp includes it.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine::json_schema {

// One failed rule: where it failed, from the document's root ("<root>", "[rewarded]", ...), and
// valijson's description of it.
struct Failure {
  std::vector<std::string> context;
  std::string description;
};

class Schema {
 public:
  // Throws std::exception when `schemaDocument` is no schema valijson can read.
  explicit Schema(const nlohmann::json& schemaDocument);
  ~Schema();
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  // Nothing when `document` passes; else every failed rule, the innermost failure first.
  std::vector<Failure> Check(const nlohmann::json& document) const;

 private:
  struct Parsed;
  std::unique_ptr<Parsed> parsed_;
};

}  // namespace engine::json_schema
