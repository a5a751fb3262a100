using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;

// The public fields of script components, as scene and prefab files set them and as a
// copied object takes them over.
static class ScriptFields {
  const BindingFlags PublicInstance = BindingFlags.Public | BindingFlags.Instance;

  // Sets a public field from a scene file's value (a bool, a double, a string, a double[] or
  // null); the failure's text, or null when it is set.
  internal static string Set(object target, string name, object value) {
    FieldInfo field = target.GetType().GetField(name, PublicInstance);
    if (field == null || field.IsInitOnly || field.IsLiteral) return "has no public field \"" + name + "\"";
    object converted;
    if (!TryConvert(value, field.FieldType, out converted))
      return "field \"" + name + "\" (" + field.FieldType.Name + ") cannot take " + Describe(value);
    field.SetValue(target, converted);
    return null;
  }

  // Copies every public field for a copied object. A collection (an array, a list, a dictionary)
  // is copied too, elements and nested collections included, so the copy never shares one with
  // the source; two fields holding one collection hold one copy. Other objects are shared. The
  // result lists the host objects the copy now holds (for PointAtCopies), or is null when it holds
  // none.
  internal static object Copy(object from, object to) {
    var copy = new FieldCopy();
    foreach (FieldInfo field in from.GetType().GetFields(PublicInstance)) {
      if (field.IsInitOnly || field.IsLiteral) continue;
      object value = copy.Of(field.GetValue(from));
      field.SetValue(to, value);
      if (value is HostObject) copy.fields.Add(new KeyValuePair<FieldInfo, object>(field, value));
    }
    return copy.fields.Count > 0 || copy.collections.Count > 0 ? copy : null;
  }

  // Once the whole tree is copied: every host object of the source tree that Copy put into the
  // copy (in a field or a copied collection) becomes its copy; host objects outside the tree stay.
  // `sources[i]` is copied as `copies[i]`; `scriptCopies[i]` is the copy's script object when it is
  // a script component. A field the copy has set anew since is left alone.
  internal static void PointAtCopies(object to, object copied, ulong[] sources, ulong[] copies, object[] scriptCopies) {
    var copy = (FieldCopy)copied;
    var index = new Dictionary<ulong, int>(sources.Length);
    for (int i = 0; i < sources.Length; i++) index[sources[i]] = i;
    Func<object, object> retarget = value => {
      HostObject host = value as HostObject;
      int at;
      if (ReferenceEquals(host, null) || !index.TryGetValue(host.handle, out at)) return value;
      if (scriptCopies[at] != null) return scriptCopies[at];
      return host.WithHandle(copies[at]);
    };
    foreach (var field in copy.fields)
      if (ReferenceEquals(field.Key.GetValue(to), field.Value)) field.Key.SetValue(to, retarget(field.Value));
    foreach (object collection in copy.collections) Retarget(collection, retarget);
  }

  // Replaces the elements (and a dictionary's keys) of a collection Copy made.
  static void Retarget(object collection, Func<object, object> retarget) {
    Array array = collection as Array;
    if (array != null) {
      for (int i = 0; i < array.Length; i++) array.SetValue(retarget(array.GetValue(i)), i);
      return;
    }
    IDictionary dictionary = collection as IDictionary;
    if (dictionary != null) {
      var entries = new List<DictionaryEntry>();
      foreach (DictionaryEntry entry in dictionary) entries.Add(entry);
      dictionary.Clear();
      foreach (DictionaryEntry entry in entries) dictionary[retarget(entry.Key)] = retarget(entry.Value);
      return;
    }
    IList list = (IList)collection;
    for (int i = 0; i < list.Count; i++) list[i] = retarget(list[i]);
  }

  // One copy of a script object's fields: the collections made so far (by the source's
  // collection), and what may hold host objects of the source tree.
  sealed class FieldCopy {
    internal readonly List<KeyValuePair<FieldInfo, object>> fields = new List<KeyValuePair<FieldInfo, object>>();
    internal readonly List<object> collections = new List<object>();
    readonly Dictionary<object, object> made = new Dictionary<object, object>(new SameObject());

    internal object Of(object value) {
      if (value == null || value is string || value.GetType().IsValueType) return value;
      object done;
      if (made.TryGetValue(value, out done)) return done;
      Array array = value as Array;
      if (array != null) return Of(array);
      Type type = value.GetType();
      // Only collections that can be made afresh the same way; any other object is shared.
      if (type.GetConstructor(Type.EmptyTypes) == null) return value;
      IDictionary dictionary = value as IDictionary;
      if (dictionary != null) {
        var copy = (IDictionary)NewLike(type, value);
        made[value] = copy;
        foreach (DictionaryEntry entry in dictionary) copy[Of(entry.Key)] = Of(entry.Value);
        Remember(copy, type.IsGenericType ? type.GetGenericArguments() : null);
        return copy;
      }
      IList list = value as IList;
      if (list != null) {
        var copy = (IList)Activator.CreateInstance(type);
        made[value] = copy;
        foreach (object element in list) copy.Add(Of(element));
        Remember(copy, type.IsGenericType ? type.GetGenericArguments() : null);
        return copy;
      }
      return value;
    }

    Array Of(Array array) {
      if (array.Rank != 1) return array;
      Type element = array.GetType().GetElementType();
      var copy = Array.CreateInstance(element, array.Length);
      made[array] = copy;
      for (int i = 0; i < array.Length; i++) copy.SetValue(Of(array.GetValue(i)), i);
      Remember(copy, new[] { element });
      return copy;
    }

    // Only collections whose elements may be host objects need a second look.
    void Remember(object collection, Type[] elementTypes) {
      if (elementTypes == null) {
        collections.Add(collection);
        return;
      }
      foreach (Type t in elementTypes)
        if (!t.IsValueType && t != typeof(string)) {
          collections.Add(collection);
          return;
        }
    }

    // A dictionary keeps comparing its keys as the source's does.
    static object NewLike(Type type, object source) {
      PropertyInfo comparer = type.GetProperty("Comparer");
      if (comparer != null) {
        ConstructorInfo withComparer = type.GetConstructor(new[] { comparer.PropertyType });
        if (withComparer != null) return withComparer.Invoke(new[] { comparer.GetValue(source, null) });
      }
      return Activator.CreateInstance(type);
    }
  }

  sealed class SameObject : IEqualityComparer<object> {
    public new bool Equals(object a, object b) { return ReferenceEquals(a, b); }
    public int GetHashCode(object o) { return RuntimeHelpers.GetHashCode(o); }
  }

  static string Describe(object value) {
    if (value == null) return "null";
    double[] list = value as double[];
    if (list != null) return "a list of " + list.Length + " numbers";
    if (value is string) return "the text \"" + value + "\"";
    return value.ToString();
  }

  static bool TryConvert(object value, Type type, out object converted) {
    converted = null;
    if (value == null) return !type.IsValueType;
    if (type == typeof(string) || type == typeof(bool)) {
      converted = value;
      return value.GetType() == type;
    }
    string text = value as string;
    if (type.IsEnum) {
      if (text == null || !Enum.IsDefined(type, text)) return false;
      converted = Enum.Parse(type, text);
      return true;
    }
    double[] list = value as double[];
    if (list != null) {
      if (type == typeof(Vector2) && list.Length == 2) converted = new Vector2((float)list[0], (float)list[1]);
      else if (type == typeof(Vector3) && (list.Length == 2 || list.Length == 3))
        converted = new Vector3((float)list[0], (float)list[1], list.Length == 3 ? (float)list[2] : 0f);
      else if (type == typeof(Color) && (list.Length == 3 || list.Length == 4))
        converted = new Color((float)list[0], (float)list[1], (float)list[2], list.Length == 4 ? (float)list[3] : 1f);
      return converted != null;
    }
    if (!(value is double)) return false;
    double number = (double)value;
    if (type == typeof(float)) converted = (float)number;
    else if (type == typeof(double)) converted = number;
    else if (number != Math.Floor(number)) return false;
    else if (type == typeof(int) && number >= int.MinValue && number <= int.MaxValue) converted = (int)number;
    else if (type == typeof(long) && number >= long.MinValue && number <= long.MaxValue) converted = (long)number;
    return converted != null;
  }
}
