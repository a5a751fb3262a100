#pragma once
// Lists across the boundary: bytes as byte[], integers as int[] (a null list as null) and generic
// values as object[]. The public C# member can take or give a List<T> where the table says so
// (the C# side converts with HostLists).
#include <cstring>
#include <vector>

#include "script/binding.h"

namespace script::binding {

template <>
struct Marshal<std::vector<uint8_t>> : Direct {
  using Abi = ScriptRef;
  static std::vector<uint8_t> In(Abi v) {
    if (!v) return {};
    if (platform::script::ArrayElementClass(v) != platform::script::ByteClass()) throw InvalidCastError("a byte[] was expected");
    size_t n = platform::script::ArrayLength(v);
    auto* data = static_cast<const uint8_t*>(platform::script::ArrayData(v));
    return std::vector<uint8_t>(data, data + n);
  }
  static Abi Out(const std::vector<uint8_t>& v) {
    ScriptRef array = platform::script::NewArray(platform::script::ByteClass(), v.size());
    if (!v.empty()) std::memcpy(platform::script::ArrayData(array), v.data(), v.size());
    return array;
  }
  static std::string Cs() { return "byte[]"; }
  static std::string AbiCs() { return "byte[]"; }
};

// A list of 32-bit integers that may be null: the public member takes a List<int>.
template <>
struct Marshal<const std::vector<int32_t>*> {
  static constexpr bool direct = false;
  using Abi = ScriptRef;
  static constexpr const char* CsIn = "HostLists.ToArray({})";
  static constexpr const char* CsOut = "{}";
  // The list lives for the call only; host functions taking a list pointer read it at once.
  struct Holder {
    std::vector<int32_t> values;
    bool present = false;
    operator const std::vector<int32_t>*() const { return present ? &values : nullptr; }
  };
  static Holder In(Abi v) {
    Holder h;
    if (!v) return h;
    if (platform::script::ArrayElementClass(v) != platform::script::Int32Class()) throw InvalidCastError("an int[] was expected");
    size_t n = platform::script::ArrayLength(v);
    auto* data = static_cast<const int32_t*>(platform::script::ArrayData(v));
    h.values.assign(data, data + n);
    h.present = true;
    return h;
  }
  static std::string Cs() { return "System.Collections.Generic.List<int>"; }
  static std::string AbiCs() { return "int[]"; }
};
template <>
struct Marshal<std::vector<int32_t>*> : Marshal<const std::vector<int32_t>*> {};

// Generic values out to scripts: the public member gives a List<object>.
template <>
struct Marshal<std::vector<std::any>> {
  static constexpr bool direct = false;
  using Abi = ScriptRef;
  static constexpr const char* CsIn = "{}";
  static constexpr const char* CsOut = "HostLists.ToList({})";
  static Abi Out(const std::vector<std::any>& v) {
    ScriptRef array = platform::script::NewArray(platform::script::ObjectClass(), v.size());
    for (size_t i = 0; i < v.size(); ++i) platform::script::SetArrayElement(array, i, AnyToScript(v[i]));
    return array;
  }
  static std::string Cs() { return "System.Collections.Generic.List<object>"; }
  static std::string AbiCs() { return "object[]"; }
};

}  // namespace script::binding
