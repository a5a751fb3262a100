#pragma once
// Writes the C# source of the host API's internal-call members from the binding tables.
#include <string>

#include "script/binding.h"

namespace bindgen {
std::string WriteCSharp(const script::binding::TableText& tables);
}
