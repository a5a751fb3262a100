#include "script/binding.h"

namespace script::binding {

std::vector<std::string> SplitParamNames(const char* names) {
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

namespace {
bool AllDirect(const MemberText& m) {
  if (!m.result.direct) return false;
  for (const auto& p : m.params)
    if (!p.direct) return false;
  return true;
}
}  // namespace

bool IsDirect(const TableText& all, size_t memberIndex) {
  const MemberText& m = all.members[memberIndex];
  if (m.kind != MemberKind::StaticMethod || !AllDirect(m)) return false;
  for (size_t i = 0; i < all.members.size(); ++i)
    if (i != memberIndex && all.members[i].cls == m.cls && all.members[i].name == m.name) return false;
  return true;
}

std::string ExternName(const TableText& all, size_t memberIndex) {
  const MemberText& m = all.members[memberIndex];
  if (m.kind == MemberKind::StaticProperty || m.kind == MemberKind::InstanceProperty) return m.name + "__get";
  if (IsDirect(all, memberIndex)) return m.name;
  int ordinal = 0;
  for (size_t i = 0; i < memberIndex; ++i)
    if (all.members[i].cls == m.cls && all.members[i].name == m.name) ++ordinal;
  return m.name + "__" + std::to_string(ordinal);
}

void Append(TableText& all, TableText&& table) {
  for (auto& m : table.members) all.members.push_back(std::move(m));
  for (auto& e : table.enums) all.enums.push_back(std::move(e));
  for (auto& h : table.handles) all.handles.push_back(std::move(h));
}

std::string SetterExternName(const TableText& all, size_t memberIndex) { return all.members[memberIndex].name + "__set"; }

}  // namespace script::binding
