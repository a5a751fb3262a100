/*
 * Wraps valijson: the constructor turns a schema document into a parsed schema once, and Check
 * runs a validator of its own over each document against it. Failures are moved from valijson's
 * result queue into plain structs, so callers need none of its types.
 */
#include "engine/json_schema.h"

#include <nlohmann/json.hpp>
// Faults of a schema (ours) throw rather than abort.
#define VALIJSON_USE_EXCEPTIONS 1
#include <valijson/adapters/nlohmann_json_adapter.hpp>
#include <valijson/schema.hpp>
#include <valijson/schema_parser.hpp>
#include <valijson/validation_results.hpp>
#include <valijson/validator.hpp>

namespace engine::json_schema {

struct Schema::Parsed {
  valijson::Schema schema;
};

Schema::Schema(const nlohmann::json& schemaDocument) : parsed_(std::make_unique<Parsed>()) {
  valijson::SchemaParser parser;
  valijson::adapters::NlohmannJsonAdapter adapter(schemaDocument);
  parser.populateSchema(adapter, parsed_->schema);
}

// Defined here because deleting `parsed_` needs the complete Parsed type, which the header only
// declares.
Schema::~Schema() = default;

std::vector<Failure> Schema::Check(const nlohmann::json& document) const {
  valijson::Validator validator;
  valijson::ValidationResults results;
  valijson::adapters::NlohmannJsonAdapter target(document);
  std::vector<Failure> failures;
  if (validator.validate(parsed_->schema, target, &results)) return failures;
  valijson::ValidationResults::Error error;
  while (results.popError(error)) failures.push_back({error.context, error.description});
  return failures;
}

}  // namespace engine::json_schema
