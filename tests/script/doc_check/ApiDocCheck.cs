// Reads the host API assembly and its XML docs and lists what a script author would miss: every
// public or protected type, member and parameter needs its words (a summary, a <param> for each
// parameter, a <returns> for a method with a result), and nothing a script cannot reach has any.
// Usage: mono ApiDocCheck.exe GameHost.dll GameHost.xml. Exit 0 when complete, 1 with the list.
using System;
using System.Collections.Generic;
using System.Linq;
using System.Reflection;
using System.Runtime.CompilerServices;
using System.Xml;

static class ApiDocCheck {
  const BindingFlags Declared = BindingFlags.DeclaredOnly | BindingFlags.Public | BindingFlags.NonPublic |
                                BindingFlags.Instance | BindingFlags.Static;

  static readonly List<string> problems = new List<string>();
  static readonly Dictionary<string, XmlElement> docs = new Dictionary<string, XmlElement>();
  static readonly HashSet<string> reachable = new HashSet<string>();

  static int Main(string[] args) {
    if (args.Length != 2) {
      Console.Error.WriteLine("usage: ApiDocCheck GameHost.dll GameHost.xml");
      return 2;
    }
    var xml = new XmlDocument();
    xml.Load(args[1]);
    foreach (XmlElement member in xml.SelectNodes("/doc/members/member")) docs[member.GetAttribute("name")] = member;

    int checkedCount = 0;
    Type[] types = Assembly.LoadFrom(args[0]).GetTypes();
    foreach (Type type in types.OrderBy(t => t.FullName, StringComparer.Ordinal)) {
      if (!Visible(type)) continue;
      checkedCount++;
      CheckType(type);
      if (typeof(Delegate).IsAssignableFrom(type)) continue;  // its members are the compiler's
      foreach (MemberInfo member in type.GetMembers(Declared).OrderBy(m => m.Name, StringComparer.Ordinal)) {
        if (!Visible(member)) continue;
        checkedCount++;
        CheckMember(member);
      }
    }
    foreach (string id in docs.Keys.OrderBy(k => k, StringComparer.Ordinal))
      if (!reachable.Contains(id)) problems.Add(id + ": documented, but not reachable from a script");

    if (problems.Count == 0) {
      Console.WriteLine("api docs complete: " + checkedCount + " public types and members");
      return 0;
    }
    Console.WriteLine(problems.Count + " api doc problems (of " + checkedCount + " public types and members):");
    foreach (string p in problems) Console.WriteLine("  " + p);
    return 1;
  }

  // ---- what a script can reach ----
  static bool Visible(Type t) {
    for (; t != null; t = t.DeclaringType)
      if (!(t.IsPublic || t.IsNestedPublic || t.IsNestedFamily || t.IsNestedFamORAssem)) return false;
    return true;
  }

  static bool Visible(MethodBase m) { return m != null && (m.IsPublic || m.IsFamily || m.IsFamilyOrAssembly); }

  static bool Visible(MemberInfo member) {
    if (member.IsDefined(typeof(CompilerGeneratedAttribute), false)) return false;
    switch (member.MemberType) {
      case MemberTypes.Constructor:
      case MemberTypes.Method: {
        var m = (MethodBase)member;
        // Accessors are documented with their property or event; operators are members of their own.
        if (m.IsSpecialName && !(m is ConstructorInfo) && !m.Name.StartsWith("op_", StringComparison.Ordinal)) return false;
        return Visible(m);
      }
      case MemberTypes.Property: {
        var p = (PropertyInfo)member;
        return Visible(p.GetGetMethod(true)) || Visible(p.GetSetMethod(true));
      }
      case MemberTypes.Event: return Visible(((EventInfo)member).GetAddMethod(true));
      case MemberTypes.Field: {
        var f = (FieldInfo)member;
        return !f.IsSpecialName && (f.IsPublic || f.IsFamily || f.IsFamilyOrAssembly);
      }
      default: return false;  // nested types are checked as types
    }
  }

  // ---- the checks ----
  static void CheckType(Type type) {
    string id = "T:" + TypeName(type);
    XmlElement doc = Require(id);
    if (doc == null) return;
    MethodInfo invoke = typeof(Delegate).IsAssignableFrom(type) ? type.GetMethod("Invoke") : null;
    if (invoke != null) CheckParameters(id, doc, invoke);
  }

  static void CheckMember(MemberInfo member) {
    string id = MemberId(member);
    XmlElement doc = Require(id);
    if (doc == null) return;
    var method = member as MethodBase;
    if (method != null) CheckParameters(id, doc, method);
    var property = member as PropertyInfo;
    if (property != null) {
      MethodInfo getter = property.GetGetMethod(true);
      if (getter != null) CheckParameters(id, doc, getter);  // an indexer's parameters
    }
  }

  static XmlElement Require(string id) {
    reachable.Add(id);
    XmlElement doc;
    if (!docs.TryGetValue(id, out doc)) {
      problems.Add(id + ": no doc");
      return null;
    }
    if (Text(doc, "summary") == null) problems.Add(id + ": no summary");
    return doc;
  }

  static void CheckParameters(string id, XmlElement doc, MethodBase method) {
    var named = new HashSet<string>();
    foreach (XmlElement p in doc.SelectNodes("param")) {
      string name = p.GetAttribute("name");
      named.Add(name);
      if (p.InnerText.Trim().Length == 0) problems.Add(id + ": empty param " + name);
    }
    bool accessor = method.IsSpecialName && !(method is ConstructorInfo) && !method.Name.StartsWith("op_", StringComparison.Ordinal);
    foreach (ParameterInfo p in method.GetParameters()) {
      if (!named.Remove(p.Name)) problems.Add(id + ": no param " + p.Name);
    }
    foreach (string extra in named) problems.Add(id + ": param " + extra + " names no parameter");
    var info = method as MethodInfo;
    if (info != null && !accessor && info.ReturnType != typeof(void) && Text(doc, "returns") == null)
      problems.Add(id + ": no returns");
    if ((info == null || info.ReturnType == typeof(void)) && doc.SelectSingleNode("returns") != null)
      problems.Add(id + ": returns on a member without a result");
  }

  static string Text(XmlElement doc, string tag) {
    XmlNode node = doc.SelectSingleNode(tag);
    if (node == null) return null;
    string text = node.InnerText.Trim();
    return text.Length == 0 ? null : text;
  }

  // ---- the compiler's names of members in the XML docs ----
  static string MemberId(MemberInfo member) {
    string owner = TypeName(member.DeclaringType) + ".";
    switch (member.MemberType) {
      case MemberTypes.Field: return "F:" + owner + member.Name;
      case MemberTypes.Event: return "E:" + owner + member.Name;
      case MemberTypes.Property: {
        ParameterInfo[] index = ((PropertyInfo)member).GetIndexParameters();
        return "P:" + owner + member.Name + Parameters(index);
      }
      default: {
        var m = (MethodBase)member;
        string name = m is ConstructorInfo ? (m.IsStatic ? "#cctor" : "#ctor") : m.Name;
        if (m.IsGenericMethodDefinition) name += "``" + m.GetGenericArguments().Length;
        string id = "M:" + owner + name + Parameters(m.GetParameters());
        if (m.Name == "op_Implicit" || m.Name == "op_Explicit") id += "~" + TypeRef(((MethodInfo)m).ReturnType);
        return id;
      }
    }
  }

  static string Parameters(ParameterInfo[] parameters) {
    if (parameters.Length == 0) return "";
    return "(" + string.Join(",", parameters.Select(p => TypeRef(p.ParameterType)).ToArray()) + ")";
  }

  static string TypeName(Type t) {
    string prefix = t.IsNested ? TypeName(t.DeclaringType) + "." : (string.IsNullOrEmpty(t.Namespace) ? "" : t.Namespace + ".");
    return prefix + t.Name;
  }

  // A type as a parameter: generic arguments in braces, a method's type parameters as ``n.
  static string TypeRef(Type t) {
    if (t.IsByRef) return TypeRef(t.GetElementType()) + "@";
    if (t.IsArray) return TypeRef(t.GetElementType()) + "[]";
    if (t.IsPointer) return TypeRef(t.GetElementType()) + "*";
    if (t.IsGenericParameter) return (t.DeclaringMethod != null ? "``" : "`") + t.GenericParameterPosition;
    if (t.IsGenericType) {
      string name = TypeName(t.GetGenericTypeDefinition());
      int tick = name.LastIndexOf('`');
      if (tick >= 0) name = name.Substring(0, tick);
      return name + "{" + string.Join(",", t.GetGenericArguments().Select(TypeRef).ToArray()) + "}";
    }
    return TypeName(t);
  }
}
