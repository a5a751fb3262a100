using System;

/// <summary>Two 32-bit floats (x, y).</summary>
public struct Vector2 {
  /// <summary>The horizontal component, to the right.</summary>
  public float x;
  /// <summary>The vertical component, up.</summary>
  public float y;
  /// <summary>The vector (x, y).</summary>
  /// <param name="x">The horizontal component.</param>
  /// <param name="y">The vertical component.</param>
  public Vector2(float x, float y) { this.x = x; this.y = y; }
  /// <summary>The sum, component by component.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>(a.x + b.x, a.y + b.y).</returns>
  public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
  /// <summary>The difference, component by component.</summary>
  /// <param name="a">The vector subtracted from.</param>
  /// <param name="b">The vector subtracted.</param>
  /// <returns>(a.x - b.x, a.y - b.y).</returns>
  public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
  /// <summary>Scaled by a factor.</summary>
  /// <param name="a">The vector.</param>
  /// <param name="s">The factor.</param>
  /// <returns>Each component times the factor.</returns>
  public static Vector2 operator *(Vector2 a, float s) { return new Vector2(a.x * s, a.y * s); }
  /// <summary>Equal in both components.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>Whether x and y are exactly equal.</returns>
  public static bool operator ==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
  /// <summary>The negation of ==.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>Whether x or y differs.</returns>
  public static bool operator !=(Vector2 a, Vector2 b) { return !(a == b); }
  /// <summary>Equal to another Vector2 in both components.</summary>
  /// <param name="o">The object compared with.</param>
  /// <returns>Whether it is a Vector2 equal to this one.</returns>
  public override bool Equals(object o) { return o is Vector2 && this == (Vector2)o; }
  /// <summary>Hash of the components.</summary>
  /// <returns>A hash that equal vectors share.</returns>
  public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2); }
  /// <summary>The vector as text.</summary>
  /// <returns>"(x, y)".</returns>
  public override string ToString() { return "(" + x + ", " + y + ")"; }
  /// <summary>(0, 0).</summary>
  public static Vector2 zero { get { return new Vector2(0, 0); } }
  /// <summary>(1, 1).</summary>
  public static Vector2 one { get { return new Vector2(1, 1); } }
  /// <summary>Scaled by a factor.</summary>
  /// <param name="s">The factor.</param>
  /// <param name="a">The vector.</param>
  /// <returns>Each component times the factor.</returns>
  public static Vector2 operator *(float s, Vector2 a) { return a * s; }
  /// <summary>Divided by a factor.</summary>
  /// <param name="a">The vector.</param>
  /// <param name="s">The divisor.</param>
  /// <returns>Each component divided by the factor.</returns>
  public static Vector2 operator /(Vector2 a, float s) { return new Vector2(a.x / s, a.y / s); }
  /// <summary>The opposite direction.</summary>
  /// <param name="a">The vector.</param>
  /// <returns>(-x, -y).</returns>
  public static Vector2 operator -(Vector2 a) { return new Vector2(-a.x, -a.y); }
  /// <summary>The length.</summary>
  public float magnitude { get { return (float)Math.Sqrt(x * x + y * y); } }
  /// <summary>The same direction with length 1 (zero stays zero).</summary>
  public Vector2 normalized { get { float m = magnitude; return m > 1e-6f ? this / m : zero; } }
  /// <summary>The point a fraction t (clamped to 0..1) of the way from a to b.</summary>
  /// <param name="a">The start, at t = 0.</param>
  /// <param name="b">The end, at t = 1.</param>
  /// <param name="t">The fraction of the way.</param>
  /// <returns>a + (b - a) * t.</returns>
  public static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = FloatMath.Clamp01(t); return a + (b - a) * t; }
  /// <summary>The distance between two points.</summary>
  /// <param name="a">One point.</param>
  /// <param name="b">The other point.</param>
  /// <returns>The length of a - b.</returns>
  public static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude; }
  /// <summary>The dot product: the lengths multiplied by the cosine of the angle between.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>a.x * b.x + a.y * b.y.</returns>
  public static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  /// <summary>The vector in three dimensions.</summary>
  /// <param name="v">The vector.</param>
  /// <returns>(x, y, 0).</returns>
  public static implicit operator Vector3(Vector2 v) { return new Vector3(v.x, v.y, 0); }
  /// <summary>The vector in two dimensions; z is dropped.</summary>
  /// <param name="v">The vector.</param>
  /// <returns>(x, y).</returns>
  public static implicit operator Vector2(Vector3 v) { return new Vector2(v.x, v.y); }
}

/// <summary>Three 32-bit floats (x, y, z).</summary>
public struct Vector3 {
  /// <summary>The component to the right.</summary>
  public float x;
  /// <summary>The component up.</summary>
  public float y;
  /// <summary>The component away from the viewer.</summary>
  public float z;
  /// <summary>The vector (x, y, z).</summary>
  /// <param name="x">The x component.</param>
  /// <param name="y">The y component.</param>
  /// <param name="z">The z component.</param>
  public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
  /// <summary>The sum, component by component.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>The component sums.</returns>
  public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
  /// <summary>The difference, component by component.</summary>
  /// <param name="a">The vector subtracted from.</param>
  /// <param name="b">The vector subtracted.</param>
  /// <returns>The component differences.</returns>
  public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
  /// <summary>Scaled by a factor.</summary>
  /// <param name="a">The vector.</param>
  /// <param name="s">The factor.</param>
  /// <returns>Each component times the factor.</returns>
  public static Vector3 operator *(Vector3 a, float s) { return new Vector3(a.x * s, a.y * s, a.z * s); }
  /// <summary>Equal in every component.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>Whether x, y and z are exactly equal.</returns>
  public static bool operator ==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
  /// <summary>The negation of ==.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>Whether any component differs.</returns>
  public static bool operator !=(Vector3 a, Vector3 b) { return !(a == b); }
  /// <summary>Equal to another Vector3 in every component.</summary>
  /// <param name="o">The object compared with.</param>
  /// <returns>Whether it is a Vector3 equal to this one.</returns>
  public override bool Equals(object o) { return o is Vector3 && this == (Vector3)o; }
  /// <summary>Hash of the components.</summary>
  /// <returns>A hash that equal vectors share.</returns>
  public override int GetHashCode() { return x.GetHashCode() ^ (y.GetHashCode() << 2) ^ (z.GetHashCode() >> 2); }
  /// <summary>The vector as text.</summary>
  /// <returns>"(x, y, z)".</returns>
  public override string ToString() { return "(" + x + ", " + y + ", " + z + ")"; }
  /// <summary>(0, 0, 0).</summary>
  public static Vector3 zero { get { return new Vector3(0, 0, 0); } }
  /// <summary>(1, 1, 1).</summary>
  public static Vector3 one { get { return new Vector3(1, 1, 1); } }
  /// <summary>Scaled by a factor.</summary>
  /// <param name="s">The factor.</param>
  /// <param name="a">The vector.</param>
  /// <returns>Each component times the factor.</returns>
  public static Vector3 operator *(float s, Vector3 a) { return a * s; }
  /// <summary>Divided by a factor.</summary>
  /// <param name="a">The vector.</param>
  /// <param name="s">The divisor.</param>
  /// <returns>Each component divided by the factor.</returns>
  public static Vector3 operator /(Vector3 a, float s) { return new Vector3(a.x / s, a.y / s, a.z / s); }
  /// <summary>The opposite direction.</summary>
  /// <param name="a">The vector.</param>
  /// <returns>(-x, -y, -z).</returns>
  public static Vector3 operator -(Vector3 a) { return new Vector3(-a.x, -a.y, -a.z); }
  /// <summary>The length.</summary>
  public float magnitude { get { return (float)Math.Sqrt(x * x + y * y + z * z); } }
  /// <summary>The same direction with length 1 (zero stays zero).</summary>
  public Vector3 normalized { get { float m = magnitude; return m > 1e-6f ? this / m : zero; } }
  /// <summary>The point a fraction t (clamped to 0..1) of the way from a to b.</summary>
  /// <param name="a">The start, at t = 0.</param>
  /// <param name="b">The end, at t = 1.</param>
  /// <param name="t">The fraction of the way.</param>
  /// <returns>a + (b - a) * t.</returns>
  public static Vector3 Lerp(Vector3 a, Vector3 b, float t) { t = FloatMath.Clamp01(t); return a + (b - a) * t; }
  /// <summary>The distance between two points.</summary>
  /// <param name="a">One point.</param>
  /// <param name="b">The other point.</param>
  /// <returns>The length of a - b.</returns>
  public static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude; }
  /// <summary>The dot product: the lengths multiplied by the cosine of the angle between.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>The sum of the component products.</returns>
  public static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  /// <summary>The cross product: at right angles to both (right-handed), as long as the area of
  /// the parallelogram they span.</summary>
  /// <param name="a">The first vector.</param>
  /// <param name="b">The second vector.</param>
  /// <returns>a × b.</returns>
  public static Vector3 Cross(Vector3 a, Vector3 b) { return new Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); }
}

/// <summary>A rotation (x, y, z, w).</summary>
public struct Quaternion {
  /// <summary>The axis's x times the sine of half the angle.</summary>
  public float x;
  /// <summary>The axis's y times the sine of half the angle.</summary>
  public float y;
  /// <summary>The axis's z times the sine of half the angle.</summary>
  public float z;
  /// <summary>The cosine of half the angle.</summary>
  public float w;
  /// <summary>The rotation with these components.</summary>
  /// <param name="x">The x component.</param>
  /// <param name="y">The y component.</param>
  /// <param name="z">The z component.</param>
  /// <param name="w">The w component.</param>
  public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
  /// <summary>No rotation.</summary>
  public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }
  /// <summary>The rotation by these angles in degrees about x, then y, then z.</summary>
  /// <param name="x">Degrees about the x axis.</param>
  /// <param name="y">Degrees about the y axis.</param>
  /// <param name="z">Degrees about the z axis.</param>
  /// <returns>The combined rotation.</returns>
  public static Quaternion Euler(float x, float y, float z) {
    double r = Math.PI / 360.0;
    double cx = Math.Cos(x * r), sx = Math.Sin(x * r), cy = Math.Cos(y * r), sy = Math.Sin(y * r), cz = Math.Cos(z * r), sz = Math.Sin(z * r);
    return new Quaternion((float)(sx * cy * cz + cx * sy * sz), (float)(cx * sy * cz - sx * cy * sz),
                          (float)(cx * cy * sz - sx * sy * cz), (float)(cx * cy * cz + sx * sy * sz));
  }
  /// <summary>The composition: first b, then a.</summary>
  /// <param name="a">The rotation applied second.</param>
  /// <param name="b">The rotation applied first.</param>
  /// <returns>The combined rotation.</returns>
  public static Quaternion operator *(Quaternion a, Quaternion b) {
    return new Quaternion(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  }
  /// <summary>The rotation as text.</summary>
  /// <returns>"(x, y, z, w)".</returns>
  public override string ToString() { return "(" + x + ", " + y + ", " + z + ", " + w + ")"; }
}

/// <summary>A colour of four 32-bit floats (r, g, b, a), each 0 to 1.</summary>
public struct Color {
  /// <summary>Red, 0 to 1.</summary>
  public float r;
  /// <summary>Green, 0 to 1.</summary>
  public float g;
  /// <summary>Blue, 0 to 1.</summary>
  public float b;
  /// <summary>Alpha (opacity), 0 to 1.</summary>
  public float a;
  /// <summary>The colour with these channels.</summary>
  /// <param name="r">Red, 0 to 1.</param>
  /// <param name="g">Green, 0 to 1.</param>
  /// <param name="b">Blue, 0 to 1.</param>
  /// <param name="a">Alpha (opacity), 0 to 1.</param>
  public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
  /// <summary>The opaque colour with these channels.</summary>
  /// <param name="r">Red, 0 to 1.</param>
  /// <param name="g">Green, 0 to 1.</param>
  /// <param name="b">Blue, 0 to 1.</param>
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
  /// <param name="a">The colour at t = 0.</param>
  /// <param name="b">The colour at t = 1.</param>
  /// <param name="t">The fraction of the way.</param>
  /// <returns>Each channel interpolated.</returns>
  public static Color Lerp(Color a, Color b, float t) {
    t = FloatMath.Clamp01(t);
    return new Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
  }
  /// <summary>The same colour with another alpha.</summary>
  /// <param name="alpha">The new alpha, 0 to 1.</param>
  /// <returns>(r, g, b, alpha).</returns>
  public Color WithAlpha(float alpha) { return new Color(r, g, b, alpha); }
  /// <summary>The colour written as "#RRGGBB" or "#RRGGBBAA" (the "#" optional); an ArgumentException for anything else.</summary>
  /// <param name="hex">The hexadecimal text.</param>
  /// <returns>The colour; alpha 1 when the text has none.</returns>
  public static Color FromHex(string hex) {
    string h = hex != null && hex.StartsWith("#") ? hex.Substring(1) : hex;
    if (h == null || (h.Length != 6 && h.Length != 8)) throw new ArgumentException("not a colour: " + hex);
    Func<int, float> at = i => Convert.ToInt32(h.Substring(i, 2), 16) / 255f;
    return new Color(at(0), at(2), at(4), h.Length == 8 ? at(6) : 1f);
  }
  /// <summary>Equal in every channel.</summary>
  /// <param name="x">The first colour.</param>
  /// <param name="y">The second colour.</param>
  /// <returns>Whether all four channels are exactly equal.</returns>
  public static bool operator ==(Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; }
  /// <summary>The negation of ==.</summary>
  /// <param name="x">The first colour.</param>
  /// <param name="y">The second colour.</param>
  /// <returns>Whether any channel differs.</returns>
  public static bool operator !=(Color x, Color y) { return !(x == y); }
  /// <summary>Equal to another Color in every channel.</summary>
  /// <param name="o">The object compared with.</param>
  /// <returns>Whether it is a Color equal to this one.</returns>
  public override bool Equals(object o) { return o is Color && this == (Color)o; }
  /// <summary>Hash of the channels.</summary>
  /// <returns>A hash that equal colours share.</returns>
  public override int GetHashCode() { return r.GetHashCode() ^ (g.GetHashCode() << 2) ^ (b.GetHashCode() >> 2) ^ (a.GetHashCode() << 4); }
  /// <summary>The colour as text.</summary>
  /// <returns>"(r, g, b, a)".</returns>
  public override string ToString() { return "(" + r + ", " + g + ", " + b + ", " + a + ")"; }
}

/// <summary>Yielded from a frame routine: waits this many seconds of game time.</summary>
public sealed class Wait {
  /// <summary>How many seconds of game time the routine waits.</summary>
  public readonly float seconds;
  /// <summary>A wait of this many seconds of game time.</summary>
  /// <param name="seconds">Seconds of game time; zero or less resumes on the next frame.</param>
  public Wait(float seconds) { this.seconds = seconds; }
}

/// <summary>A running frame routine or time-out; only good for stopping it.</summary>
public sealed class RoutineHandle {
  internal ulong value;
  /// <summary>A handle that stands for no routine; the host hands out the ones that do.</summary>
  public RoutineHandle() {}
  internal static RoutineHandle FromValue(ulong v) { return v == 0 ? null : new RoutineHandle { value = v }; }
  internal static ulong ValueOf(RoutineHandle h) { return h == null ? 0UL : h.value; }
}

/// <summary>A callback that takes one object: a download or load result (null on failure), or
/// the pause flag as a boxed bool.</summary>
/// <param name="data">The result, null on failure, or the boxed pause flag.</param>
public delegate void ResLoadedHandler(object data);

/// <summary>The error the ads SDK's ad inspector reports when it closes.</summary>
public sealed class AdInspectorError {
  /// <summary>The error code the ad inspector reports.</summary>
  public int code;
  /// <summary>The error's text.</summary>
  public string message;
  /// <summary>An error with no code and no text; the host fills in the ones it reports.</summary>
  public AdInspectorError() {}
}

/// <summary>The error of a consent form.</summary>
public sealed class ConsentFormError {
  /// <summary>The error code the consent form reports.</summary>
  public int code;
  /// <summary>The error's text.</summary>
  public string message;
  /// <summary>An error with no code and no text; the host fills in the ones it reports.</summary>
  public ConsentFormError() {}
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
  /// <param name="v">The value.</param>
  /// <returns>|v|.</returns>
  public static float Abs(float v) { return Math.Abs(v); }
  /// <summary>The sign of a value.</summary>
  /// <param name="v">The value.</param>
  /// <returns>-1 for a negative value, 1 otherwise (0 included).</returns>
  public static float Sign(float v) { return v < 0 ? -1f : 1f; }
  /// <summary>The smaller of two values.</summary>
  /// <param name="a">One value.</param>
  /// <param name="b">The other value.</param>
  /// <returns>The smaller one.</returns>
  public static float Min(float a, float b) { return a < b ? a : b; }
  /// <summary>The larger of two values.</summary>
  /// <param name="a">One value.</param>
  /// <param name="b">The other value.</param>
  /// <returns>The larger one.</returns>
  public static float Max(float a, float b) { return a > b ? a : b; }
  /// <summary>The square root.</summary>
  /// <param name="v">The value.</param>
  /// <returns>The root; NaN for a negative value.</returns>
  public static float Sqrt(float v) { return (float)Math.Sqrt(v); }
  /// <summary>A power.</summary>
  /// <param name="v">The base.</param>
  /// <param name="p">The exponent.</param>
  /// <returns>v raised to the power p.</returns>
  public static float Pow(float v, float p) { return (float)Math.Pow(v, p); }
  /// <summary>The sine of an angle.</summary>
  /// <param name="radians">The angle in radians.</param>
  /// <returns>The sine, -1 to 1.</returns>
  public static float Sin(float radians) { return (float)Math.Sin(radians); }
  /// <summary>The cosine of an angle.</summary>
  /// <param name="radians">The angle in radians.</param>
  /// <returns>The cosine, -1 to 1.</returns>
  public static float Cos(float radians) { return (float)Math.Cos(radians); }
  /// <summary>The tangent of an angle.</summary>
  /// <param name="radians">The angle in radians.</param>
  /// <returns>The tangent.</returns>
  public static float Tan(float radians) { return (float)Math.Tan(radians); }
  /// <summary>The angle of the direction (x, y) from the x axis.</summary>
  /// <param name="y">The vertical part of the direction.</param>
  /// <param name="x">The horizontal part of the direction.</param>
  /// <returns>The angle in radians, -Pi to Pi.</returns>
  public static float Atan2(float y, float x) { return (float)Math.Atan2(y, x); }
  /// <summary>Rounding down.</summary>
  /// <param name="v">The value.</param>
  /// <returns>The largest whole number not above v.</returns>
  public static float Floor(float v) { return (float)Math.Floor(v); }
  /// <summary>Rounding up.</summary>
  /// <param name="v">The value.</param>
  /// <returns>The smallest whole number not below v.</returns>
  public static float Ceiling(float v) { return (float)Math.Ceiling(v); }
  /// <summary>Rounding to the nearest whole number (halves to the even one).</summary>
  /// <param name="v">The value.</param>
  /// <returns>The nearest whole number.</returns>
  public static float Round(float v) { return (float)Math.Round(v); }
  /// <summary>Rounding up to an integer.</summary>
  /// <param name="v">The value.</param>
  /// <returns>The smallest integer not below v.</returns>
  public static int CeilingToInt(float v) { return (int)Math.Ceiling(v); }
  /// <summary>Where v lies between a and b, as a fraction clamped to 0..1.</summary>
  /// <param name="a">The value at fraction 0.</param>
  /// <param name="b">The value at fraction 1.</param>
  /// <param name="v">The value placed.</param>
  /// <returns>The fraction; 0 when a equals b.</returns>
  public static float InverseLerp(float a, float b, float v) { return a == b ? 0f : Clamp01((v - a) / (b - a)); }
  /// <summary>A value moved towards a target by at most a step, never past it.</summary>
  /// <param name="value">The value now.</param>
  /// <param name="target">Where it goes.</param>
  /// <param name="maxStep">The largest move.</param>
  /// <returns>The moved value.</returns>
  public static float MoveTowards(float value, float target, float maxStep) {
    return Math.Abs(target - value) <= maxStep ? target : value + Sign(target - value) * maxStep;
  }
  /// <summary>A value wrapped into [0, length): 7 in a length of 5 is 2, -1 is 4.</summary>
  /// <param name="value">The value.</param>
  /// <param name="length">The length of the range.</param>
  /// <returns>The wrapped value.</returns>
  public static float Wrap(float value, float length) { return value - (float)Math.Floor(value / length) * length; }
  /// <summary>Whether two values differ by no more than a tolerance relative to their size.</summary>
  /// <param name="a">One value.</param>
  /// <param name="b">The other value.</param>
  /// <returns>True when they are equal but for rounding.</returns>
  public static bool NearlyEqual(float a, float b) { return Math.Abs(a - b) <= 1e-6f * Math.Max(1f, Math.Max(Math.Abs(a), Math.Abs(b))); }
  /// <summary>A value limited to [min, max].</summary>
  /// <param name="v">The value.</param>
  /// <param name="min">The lower limit.</param>
  /// <param name="max">The upper limit.</param>
  /// <returns>The limited value.</returns>
  public static float Clamp(float v, float min, float max) { return v < min ? min : v > max ? max : v; }
  /// <summary>A value limited to [0, 1].</summary>
  /// <param name="v">The value.</param>
  /// <returns>The limited value.</returns>
  public static float Clamp01(float v) { return Clamp(v, 0, 1); }
  /// <summary>The value a fraction t (clamped to 0..1) of the way from a to b.</summary>
  /// <param name="a">The value at t = 0.</param>
  /// <param name="b">The value at t = 1.</param>
  /// <param name="t">The fraction of the way.</param>
  /// <returns>a + (b - a) * t.</returns>
  public static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  /// <summary>Rounding to the nearest integer (halves to the even one).</summary>
  /// <param name="v">The value.</param>
  /// <returns>The nearest integer.</returns>
  public static int RoundToInt(float v) { return (int)Math.Round(v); }
  /// <summary>Rounding down to an integer.</summary>
  /// <param name="v">The value.</param>
  /// <returns>The largest integer not above v.</returns>
  public static int FloorToInt(float v) { return (int)Math.Floor(v); }
}
