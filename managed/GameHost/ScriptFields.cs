using System;
using System.Reflection;

/// <summary>The public fields of script components, as scene and prefab files set them and as a
/// copied object takes them over.</summary>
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

  // Copies every public field, as the values are (a shared list stays shared).
  internal static void Copy(object from, object to) {
    foreach (FieldInfo field in from.GetType().GetFields(PublicInstance))
      if (!field.IsInitOnly && !field.IsLiteral) field.SetValue(to, field.GetValue(from));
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
