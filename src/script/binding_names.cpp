/*
 * Works on the text form of the binding tables: splits parameter lists and doc strings, decides
 * which parameters refuse null, and derives extern names. Numbered extern names depend on a
 * member's position in the collected list, so all tables must be appended, in a fixed order,
 * before names are asked for. The null rule feeds the naming: a static method with a parameter
 * that refuses null is not direct and gets a number.
 */
#include "script/binding.h"

namespace script::binding {

namespace {
// The names as written, "?" kept.
std::vector<std::string> SplitNames(const char* names) {
  // "a, b?" gives "a" and "b?". An empty name between commas is kept, so later names keep their
  // positions; a trailing comma adds nothing, and a null pointer gives an empty list.
  std::vector<std::string> out;
  std::string current;
  for (const char* p = names; p && *p; ++p) {
    if (*p == ',') {
      out.push_back(current);
      current.clear();
    } else if (*p != ' ') {
      current += *p;
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

bool IsInstance(const MemberText& m) { return m.kind == MemberKind::InstanceMethod || m.kind == MemberKind::InstanceProperty; }

bool AllDirect(const MemberText& m) {
  if (!m.result.direct) return false;
  for (size_t i = 0; i < m.params.size(); ++i)
    if (!m.params[i].direct || RefusesNull(m, i)) return false;
  return true;
}
}  // namespace

std::vector<std::string> SplitParamNames(const char* names) {
  std::vector<std::string> out = SplitNames(names);
  for (auto& name : out)
    if (!name.empty() && name.back() == '?') name.pop_back();
  return out;
}

// Goes through the same split as SplitParamNames, so entry i here belongs to name i there:
// "prefab, parent?" gives false, true.
std::vector<bool> ParamsMayBeNull(const char* names) {
  std::vector<bool> out;
  for (const auto& name : SplitNames(names)) out.push_back(!name.empty() && name.back() == '?');
  return out;
}

bool RefusesNull(const MemberText& m, size_t paramIndex) {
  const bool property = m.kind == MemberKind::StaticProperty || m.kind == MemberKind::InstanceProperty;
  const size_t first = IsInstance(m) ? 1 : 0;
  if (paramIndex < first) return false;  // the receiver: the C# `this`
  // A property has one value to check, the one its setter takes, so the type comes from the
  // result; a read-only property refuses nothing.
  if (property) return m.hasSetter && m.result.reference && !m.result.nullable && !m.valueMayBeNull;
  if (paramIndex >= m.params.size()) return false;
  const TypeText& type = m.params[paramIndex];
  // params counts the receiver but paramMayBeNull does not: params[1] of an instance method pairs
  // with flag 0.
  const size_t named = paramIndex - first;
  const bool mayBeNull = named < m.paramMayBeNull.size() && m.paramMayBeNull[named];
  return type.reference && !type.nullable && !mayBeNull;
}

std::string ParamName(const MemberText& m, size_t paramIndex) {
  if (m.kind == MemberKind::StaticProperty || m.kind == MemberKind::InstanceProperty) return "value";
  // The receiver has no name entry, so index 0 of an instance method must not be asked for: the
  // unsigned subtraction would wrap.
  const size_t named = paramIndex - (IsInstance(m) ? 1 : 0);
  return named < m.paramNames.size() ? m.paramNames[named] : "arg" + std::to_string(named);
}

bool IsDirect(const TableText& all, size_t memberIndex) {
  const MemberText& m = all.members[memberIndex];
  if (m.kind != MemberKind::StaticMethod || !AllDirect(m)) return false;
  // One other member of the same class and name is enough to make every one of them numbered.
  for (size_t i = 0; i < all.members.size(); ++i)
    if (i != memberIndex && all.members[i].cls == m.cls && all.members[i].name == m.name) return false;
  return true;
}

std::string ExternName(const TableText& all, size_t memberIndex) {
  const MemberText& m = all.members[memberIndex];
  if (m.kind == MemberKind::StaticProperty || m.kind == MemberKind::InstanceProperty) return m.name + "__get";
  if (IsDirect(all, memberIndex)) return m.name;
  // Counts earlier members with the same class and name: two static overloads of Show become
  // Show__0 and Show__1. A lone member that is not direct still gets __0.
  int ordinal = 0;
  for (size_t i = 0; i < memberIndex; ++i)
    if (all.members[i].cls == m.cls && all.members[i].name == m.name) ++ordinal;
  return m.name + "__" + std::to_string(ordinal);
}

void Append(TableText& all, TableText&& table) {
  for (auto& m : table.members) all.members.push_back(std::move(m));
  for (auto& e : table.enums) all.enums.push_back(std::move(e));
  for (auto& h : table.handles) all.handles.push_back(std::move(h));
  for (auto& c : table.classes) all.classes.push_back(std::move(c));
}

std::string SetterExternName(const TableText& all, size_t memberIndex) { return all.members[memberIndex].name + "__set"; }

DocParts SplitDoc(const std::string& doc) {
  DocParts parts;
  size_t start = 0;
  bool first = true;
  // The <= gives an empty doc one pass, and makes a trailing newline count as a last empty line.
  while (start <= doc.size()) {
    size_t end = doc.find('\n', start);
    if (end == std::string::npos) end = doc.size();
    std::string line = doc.substr(start, end - start);
    start = end + 1;
    // The first line is never split, so a summary such as "Rewarded ads: ads the player chooses"
    // stays whole.
    if (first) {
      parts.summary = line;
      first = false;
      continue;
    }
    size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) {
      parts.summary += "\n" + line;  // a summary of several lines
      continue;
    }
    std::string name = line.substr(0, colon), text = line.substr(colon + 2);
    if (name == "returns") parts.returns = text;
    else parts.params.emplace_back(name, text);
  }
  return parts;
}

}  // namespace script::binding
