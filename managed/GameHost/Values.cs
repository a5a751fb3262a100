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
  /// <summary>The dot product: the lengths multiplied by the cosine of the angle between.</summary>
  public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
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
  /// <summary>The dot product: the lengths multiplied by the cosine of the angle between.</summary>
  public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  /// <summary>The cross product: at right angles to both (right-handed), as long as the area of
  /// the parallelogram they span.</summary>
  public static Vector3 Cross(Vector3 a, Vector3 b) { return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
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
  /// <summary>Opaque red (1, 0, 0).</summary>
  public static Color red { get { return new Color(1, 0, 0, 1); } }
  /// <summary>Opaque green (0, 1, 0).</summary>
  public static Color green { get { return new Color(0, 1, 0, 1); } }
  /// <summary>Opaque blue (0, 0, 1).</summary>
  public static Color blue { get { return new Color(0, 0, 1, 1); } }
  /// <summary>Opaque yellow (1, 1, 0).</summary>
  public static Color yellow { get { return new Color(1, 1, 0, 1); } }
  /// <summary>Opaque cyan (0, 1, 1).</summary>
  public static Color cyan { get { return new Color(0, 1, 1, 1); } }
  /// <summary>Opaque magenta (1, 0, 1).</summary>
  public static Color magenta { get { return new Color(1, 0, 1, 1); } }
  /// <summary>Opaque orange (1, 0.5, 0).</summary>
  public static Color orange { get { return new Color(1, 0.5f, 0, 1); } }
  /// <summary>Opaque mid grey (0.5, 0.5, 0.5).</summary>
  public static Color grey { get { return new Color(0.5f, 0.5f, 0.5f, 1); } }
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

/// <summary>Float helpers: the usual functions and constants in float, angles in radians.</summary>
public static class FloatMath {
  /// <summary>The ratio of a circle's circumference to its diameter.</summary>
  public const float Pi = (float)Math.PI;
  /// <summary>Multiply degrees by this for radians.</summary>
  public const float RadiansPerDegree = (float)(Math.PI / 180);
  /// <summary>Multiply radians by this for degrees.</summary>
  public const float DegreesPerRadian = (float)(180 / Math.PI);
  /// <summary>The gap between 1 and the next float: a tolerance for comparing results.</summary>
  public const float Epsilon = 1.1920929e-7f;
  /// <summary>The value without its sign.</summary>
  public static float Abs(float v) { return Math.Abs(v); }
  /// <summary>-1 for a negative value, 1 otherwise (0 included).</summary>
  public static float Sign(float v) { return v < 0 ? -1f : 1f; }
  /// <summary>The smaller of two values.</summary>
  public static float Min(float a, float b) { return a < b ? a : b; }
  /// <summary>The larger of two values.</summary>
  public static float Max(float a, float b) { return a > b ? a : b; }
  /// <summary>The square root (NaN for a negative value).</summary>
  public static float Sqrt(float v) { return (float)Math.Sqrt(v); }
  /// <summary>v raised to the power p.</summary>
  public static float Pow(float v, float p) { return (float)Math.Pow(v, p); }
  /// <summary>The sine of an angle in radians.</summary>
  public static float Sin(float radians) { return (float)Math.Sin(radians); }
  /// <summary>The cosine of an angle in radians.</summary>
  public static float Cos(float radians) { return (float)Math.Cos(radians); }
  /// <summary>The tangent of an angle in radians.</summary>
  public static float Tan(float radians) { return (float)Math.Tan(radians); }
  /// <summary>The angle in radians (-Pi to Pi) of the direction (x, y) from the x axis.</summary>
  public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
  /// <summary>The largest whole number not above v.</summary>
  public static float Floor(float v) { return (float)Math.Floor(v); }
  /// <summary>The smallest whole number not below v.</summary>
  public static float Ceiling(float v) { return (float)Math.Ceiling(v); }
  /// <summary>The whole number nearest to v (halves to the even one).</summary>
  public static float Round(float v) { return (float)Math.Round(v); }
  /// <summary>The smallest integer not below v.</summary>
  public static int CeilingToInt(float v) { return (int)Math.Ceiling(v); }
  /// <summary>Where v lies between a and b, as a fraction clamped to 0..1 (0 when a equals b).</summary>
  public static float InverseLerp(float a, float b, float v) { return a == b ? 0f : Clamp01((v - a) / (b - a)); }
  /// <summary>The value moved towards the target by at most maxStep, never past it.</summary>
  public static float MoveTowards(float value, float target, float maxStep) {
    return Math.Abs(target - value) <= maxStep ? target : value + Sign(target - value) * maxStep;
  }
  /// <summary>The value wrapped into [0, length): 7 in a length of 5 is 2, -1 is 4.</summary>
  public static float Wrap(float value, float length) { return value - (float)Math.Floor(value / length) * length; }
  /// <summary>Whether two values differ by no more than a tolerance relative to their size.</summary>
  public static bool NearlyEqual(float a, float b) { return Math.Abs(a - b) <= 1e-6f * Math.Max(1f, Math.Max(Math.Abs(a), Math.Abs(b))); }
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
