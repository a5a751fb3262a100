#include "script/bindgen/csharp_writer.h"

#include <map>
#include <set>
#include <sstream>

namespace bindgen {
namespace {

using script::binding::MemberKind;
using script::binding::MemberText;
using script::binding::TableText;
using script::binding::TypeText;

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

std::string Apply(const std::string& pattern, const std::string& value) {
  std::string out = pattern;
  auto at = out.find("{}");
  return at == std::string::npos ? out : out.replace(at, 2, value);
}

void Doc(std::ostringstream& out, const std::string& doc, const char* indent) {
  out << indent << "/// <summary>" << XmlEscape(doc) << "</summary>\n";
}

// A member's summary, with the <param> and <returns> its doc text gives.
void MemberDoc(std::ostringstream& out, const std::string& doc) {
  script::binding::DocParts parts = script::binding::SplitDoc(doc);
  Doc(out, parts.summary, "  ");
  for (const auto& [name, text] : parts.params) out << "  /// <param name=\"" << XmlEscape(name) << "\">" << XmlEscape(text) << "</param>\n";
  if (!parts.returns.empty()) out << "  /// <returns>" << XmlEscape(parts.returns) << "</returns>\n";
}

const char* kIcall = "[MethodImpl(MethodImplOptions.InternalCall)]";

// ReferenceEquals: a destroyed host object is not null here; the host reports it as destroyed.
std::string NullCheck(const std::string& name) {
  return "if (ReferenceEquals(" + name + ", null)) throw new ArgumentNullException(\"" + name + "\"); ";
}

struct Writer {
  const TableText& all;
  std::ostringstream out;

  bool IsProperty(const MemberText& m) const { return m.kind == MemberKind::StaticProperty || m.kind == MemberKind::InstanceProperty; }
  bool IsInstance(const MemberText& m) const { return m.kind == MemberKind::InstanceMethod || m.kind == MemberKind::InstanceProperty; }

  // The C# parameters a script sees, and the extern's, for a method.
  void Method(size_t index) {
    const MemberText& m = all.members[index];
    size_t first = IsInstance(m) ? 1 : 0;
    std::string publicParams, externParams, args, checks;
    if (first) {
      externParams = "ulong self";
      args = "HostObject.HandleOf(this)";
    }
    for (size_t i = first; i < m.params.size(); ++i) {
      std::string name = script::binding::ParamName(m, i);
      if (script::binding::RefusesNull(m, i)) checks += NullCheck(name);
      auto sep = [](std::string& s) { if (!s.empty()) s += ", "; };
      sep(publicParams);
      publicParams += m.params[i].cs + " " + name;
      sep(externParams);
      externParams += m.params[i].abiCs + " " + name;
      sep(args);
      args += Apply(m.params[i].csIn, name);
    }
    std::string externName = script::binding::ExternName(all, index);
    const char* access = m.internalOnly ? "internal " : "public ";
    // Plumbing of the assembly itself stays out of the script author's docs.
    if (!m.internalOnly) MemberDoc(out, m.doc);
    if (script::binding::IsDirect(all, index)) {
      out << "  " << kIcall << "\n  " << access << "static extern " << m.result.cs << " " << m.name << "(" << publicParams << ");\n";
      return;
    }
    std::string call = externName + "(" + args + ")";
    out << "  " << access << (first ? "" : "static ") << m.result.cs << " " << m.name << "(" << publicParams << ") { " << checks;
    if (m.result.cs == "void") out << call << "; }\n";
    else out << "return " << Apply(m.result.csOut, call) << "; }\n";
    out << "  " << kIcall << "\n  static extern " << m.result.abiCs << " " << externName << "(" << externParams << ");\n";
  }

  void PropertyMember(size_t index) {
    const MemberText& m = all.members[index];
    bool instance = IsInstance(m);
    std::string self = instance ? "HostObject.HandleOf(this)" : "";
    std::string getter = script::binding::ExternName(all, index), setter = script::binding::SetterExternName(all, index);
    MemberDoc(out, m.doc);
    out << "  public " << (instance ? "" : "static ") << m.result.cs << " " << m.name << " {\n";
    out << "    get { return " << Apply(m.result.csOut, getter + "(" + self + ")") << "; }\n";
    // A setter takes the value as the getter's result type is spelled.
    if (m.hasSetter)
      out << "    set { " << (script::binding::RefusesNull(m, instance ? 1 : 0) ? NullCheck("value") : "") << setter << "("
          << (instance ? self + ", " : "") << Apply(m.result.csIn, "value") << "); }\n";
    out << "  }\n";
    out << "  " << kIcall << "\n  static extern " << m.result.abiCs << " " << getter << "(" << (instance ? "ulong self" : "") << ");\n";
    if (m.hasSetter) {
      // Handle results come back as objects, but a value handed in travels as its handle.
      std::string valueAbi = m.result.abiCs;
      if (m.result.csIn != "{}") valueAbi = "ulong";
      out << "  " << kIcall << "\n  static extern void " << setter << "(" << (instance ? "ulong self, " : "") << valueAbi << " value);\n";
    }
  }
};

}  // namespace

std::string WriteCSharp(const TableText& all) {
  Writer w{all, {}};
  auto& out = w.out;
  out << "// Generated by gh_bindgen from the binding tables (*.bindings.h). Do not edit.\n";
  out << "using System;\nusing System.Runtime.CompilerServices;\n\n";

  for (const auto& e : all.enums) {
    script::binding::DocParts parts = script::binding::SplitDoc(e.doc);
    std::map<std::string, std::string> valueDocs(parts.params.begin(), parts.params.end());
    Doc(out, parts.summary, "");
    out << "public enum " << e.name << " {\n";
    for (const auto& [name, value] : e.values) {
      if (auto it = valueDocs.find(name); it != valueDocs.end()) Doc(out, it->second, "  ");
      out << "  " << name << " = " << value << ",\n";
    }
    out << "}\n\n";
  }
  std::map<std::string, std::string> classDocs;
  for (const auto& c : all.classes) classDocs[c.name] = c.doc;

  std::set<std::string> handleClasses;
  std::map<std::string, const script::binding::HandleText*> handleByName;
  for (const auto& h : all.handles) {
    handleClasses.insert(h.name);
    handleByName[h.name] = &h;
  }
  // Classes in the order they first appear; handle classes even without members.
  std::vector<std::string> order;
  std::set<std::string> seen;
  for (const auto& h : all.handles)
    if (seen.insert(h.name).second) order.push_back(h.name);
  for (const auto& m : all.members)
    if (seen.insert(m.cls).second) order.push_back(m.cls);

  for (const auto& cls : order) {
    if (auto it = handleByName.find(cls); it != handleByName.end()) {
      Doc(out, it->second->doc, "");
      out << "public partial class " << cls << (it->second->base[0] ? std::string(" : ") + it->second->base : "") << " {\n";
      // Written out so that it carries words; the compiler's own would have none. The root class
      // (abstract, hand-written in part) writes its own.
      if (it->second->base[0])
        out << "  /// <summary>A script object that stands for no host object (it compares equal to null); host "
               "objects reach scripts from the host's calls.</summary>\n  public "
            << cls << "() {}\n";
    } else {
      bool anyPublic = false;
      for (const auto& m : all.members) anyPublic |= m.cls == cls && !m.internalOnly;
      if (auto it = classDocs.find(cls); it != classDocs.end() && anyPublic) Doc(out, it->second, "");
      out << (anyPublic ? "public " : "") << "static partial class " << cls << " {\n";
    }
    for (size_t i = 0; i < all.members.size(); ++i) {
      if (all.members[i].cls != cls) continue;
      if (w.IsProperty(all.members[i])) w.PropertyMember(i);
      else w.Method(i);
    }
    out << "}\n\n";
  }
  return out.str();
}

}  // namespace bindgen
