using System;

/// <summary>Two 32-bit floats (x, y).</summary>
public struct Vector2 {
  public float x, y;
  public Vector2(float x, float y) { this.x = x; this.y = y; }
  public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
  public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
  public static Vector2 operator *(Vector2 a, float s) { return new Vector2(a.x * s, a.y * s); }
  public static bool operator ==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
  public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }
  public override bool Equals(object o) { return o is Vector2 && this == (Vector2)o; }
  public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
  public override string ToString() { return "(" + x + ", " + y + ")"; }
  /// <summary>(0, 0).</summary>
  public static Vector2 zero { get { return new Vector2(0, 0); } }
  /// <summary>(1, 1).</summary>
  public static Vector2 one { get { return new Vector2(1, 1); } }
  /// <summary>Scaled by a factor.</summary>
  public static Vector2 operator *(float s, Vector2 a) { return a * s; }
  /// <summary>Divided by a factor.</summary>
  public static Vector2 operator /(Vector2 a, float s) { return new Vector2(a.x / s, a.y / s); }
  /// <summary>The opposite direction.</summary>
  public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
  /// <summary>The length.</summary>
  public float magnitude { get { return (float)Math.Sqrt(x * x + y * y); } }
  /// <summary>The same direction with length 1 (zero stays zero).</summary>
  public Vector2 normalized { get { float m = magnitude; return m > 1e-6f ? this / m : zero; } }
  /// <summary>The point a fraction t (clamped to 0..1) of the way from a to b.</summary>
  public static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = FloatMath.Clamp01(t); return a + (b - a) * t; }
  /// <summary>The distance between two points.</summary>
  public static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude; }
  /// <summary>(x, y, 0).</summary>
  public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0); }
  /// <summary>(x, y); z is dropped.</summary>
  public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
}

/// <summary>Three 32-bit floats (x, y, z).</summary>
public struct Vector3 {
  public float x, y, z;
  public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
  public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
  public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
  public static Vector3 operator *(Vector3 a, float s) { return new Vector3(a.x * s, a.y * s, a.z * s); }
  public static bool operator ==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }
  public override bool Equals(object o) { return o is Vector3 && this == (Vector3)o; }
  public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }
  public override string ToString() { return "(" + x + ", " + y + ", " + z + ")"; }
  /// <summary>(0, 0, 0).</summary>
  public static Vector3 zero { get { return new Vector3(0, 0, 0); } }
  /// <summary>(1, 1, 1).</summary>
  public static Vector3 one { get { return new Vector3(1, 1, 1); } }
  /// <summary>Scaled by a factor.</summary>
  public static Vector3 operator *(float s, Vector3 a) { return a * s; }
  /// <summary>Divided by a factor.</summary>
  public static Vector3 operator /(Vector3 a, float s) { return new Vector3(a.x / s, a.y / s, a.z / s); }
  /// <summary>The opposite direction.</summary>
  public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
  /// <summary>The length.</summary>
  public float magnitude { get { return (float)Math.Sqrt(x * x + y * y + z * z); } }
  /// <summary>The same direction with length 1 (zero stays zero).</summary>
  public Vector3 normalized { get { float m = magnitude; return m > 1e-6f ? this / m : zero; } }
  /// <summary>The point a fraction t (clamped to 0..1) of the way from a to b.</summary>
  public static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = FloatMath.Clamp01(t); return a + (b - a) * t; }
  /// <summary>The distance between two points.</summary>
  public static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude; }
}

/// <summary>A rotation (x, y, z, w).</summary>
public struct Quaternion {
  public float x, y, z, w;
  public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
  /// <summary>No rotation.</summary>
  public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }
  /// <summary>The rotation by these angles in degrees about x, then y, then z.</summary>
  public static Quaternion Euler(float x, float y, float z) {
    double r = Math.PI / 360.0;
    double cx = Math.Cos(x * r), sx = Math.Sin(x * r), cy = Math.Cos(y * r), sy = Math.Sin(y * r), cz = Math.Cos(z * r), sz = Math.Sin(z * r);
    return new Quaternion((float)(sx * cy * cz + cx * sy * sz), (float)(cx * sy * cz - sx * cy * sz),
                          (float)(cx * cy * sz - sx * sy * cz), (float)(cx * cy * cz + sx * sy * sz));
  }
  /// <summary>The composition: first b, then a.</summary>
  public static Quaternion operator *(Quaternion a, Quaternion b) {
    return new Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  }
  public override string ToString() { return "(" + x + ", " + y + ", " + z + ", " + w + ")"; }
}

/// <summary>A colour of four 32-bit floats (r, g, b, a), each 0 to 1.</summary>
public struct Color {
  public float r, g, b, a;
  public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
  public Color(float r, float g, float b) : this(r, g, b, 1) {}
  /// <summary>Opaque white.</summary>
  public static Color white { get { return new Color(1, 1, 1, 1); } }
  /// <summary>Opaque black.</summary>
  public static Color black { get { return new Color(0, 0, 0, 1); } }
  /// <summary>Transparent black.</summary>
  public static Color clear { get { return new Color(0, 0, 0, 0); } }
  /// <summary>The colour a fraction t (clamped to 0..1) of the way from a to b.</summary>
  public static Color Lerp(Color a, Color b, float t) {
    t = FloatMath.Clamp01(t);
    return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
  }
  /// <summary>The same colour with another alpha.</summary>
  public Color WithAlpha(float alpha) { return new Color(r, g, b, alpha); }
  /// <summary>"#RRGGBB" or "#RRGGBBAA" (the "#" optional); an ArgumentException for anything else.</summary>
  public static Color FromHex(string hex) {
    string h = hex != null && hex.StartsWith("#") ? hex.Substring(1) : hex;
    if (h == null || (h.Length != 6 && h.Length != 8)) throw new ArgumentException("not a colour: " + hex);
    Func<int, float> at = i => Convert.ToInt32(h.Substring(i, 2), 16) / 255f;
    return new Color(at(0), at(2), at(4), h.Length == 8 ? at(6) : 1f);
  }
  /// <summary>Equal in every channel.</summary>
  public static bool operator ==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
  /// <summary>The negation of ==.</summary>
  public static bool operator !=(Color x, Color y) { return !(x == y); }
  /// <summary>Equal in every channel.</summary>
  public override bool Equals(object o) { return o is Color && this == (Color)o; }
  /// <summary>Hash of the channels.</summary>
  public override int GetHashCode() { return r.GetHashCode() ^ (g.GetHashCode() << 2) ^ (b.GetHashCode() >> 2) ^ (a.GetHashCode() << 4); }
  public override string ToString() { return "(" + r + ", " + g + ", " + b + ", " + a + ")"; }
}

/// <summary>Yielded from a frame routine: waits this many seconds of game time.</summary>
public sealed class Wait {
  public readonly float seconds;
  public Wait(float seconds) { this.seconds = seconds; }
}

/// <summary>A running frame routine or time-out; only good for stopping it.</summary>
public sealed class RoutineHandle {
  internal ulong value;
  internal static RoutineHandle FromValue(ulong v) { return v == 0 ? null : new RoutineHandle { value = v }; }
  internal static ulong ValueOf(RoutineHandle h) { return h == null ? 0UL : h.value; }
}

/// <summary>A callback that takes one object: a download or load result (null on failure), or
/// the pause flag as a boxed bool.</summary>
public delegate void ResLoadedHandler(object data);

/// <summary>The error the ads SDK's ad inspector reports when it closes.</summary>
public sealed class AdInspectorError {
  public int code;
  public string message;
}

/// <summary>The error of a consent form.</summary>
public sealed class ConsentFormError {
  public int code;
  public string message;
}

/// <summary>Float helpers.</summary>
public static class FloatMath {
  /// <summary>The value limited to [min, max].</summary>
  public static float Clamp(float v, float min, float max) { return v < min ? min : v > max ? max : v; }
  /// <summary>The value limited to [0, 1].</summary>
  public static float Clamp01(float v) { return Clamp(v, 0, 1); }
  /// <summary>The value a fraction t (clamped) of the way from a to b.</summary>
  public static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  /// <summary>The integer nearest to v.</summary>
  public static int RoundToInt(float v) { return (int)Math.Round(v); }
  /// <summary>The largest integer not above v.</summary>
  public static int FloorToInt(float v) { return (int)Math.Floor(v); }
}
