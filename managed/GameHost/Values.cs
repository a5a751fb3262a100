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
}

/// <summary>A rotation (x, y, z, w).</summary>
public struct Quaternion {
  public float x, y, z, w;
  public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
  /// <summary>No rotation.</summary>
  public static Quaternion identity { get { return new Quaternion(0, 0, 0, 1); } }
  public override string ToString() { return "(" + x + ", " + y + ", " + z + ", " + w + ")"; }
}

/// <summary>A colour of four 32-bit floats (r, g, b, a), each 0 to 1.</summary>
public struct Color {
  public float r, g, b, a;
  public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
  public Color(float r, float g, float b) : this(r, g, b, 1) {}
  public override string ToString() { return "(" + r + ", " + g + ", " + b + ", " + a + ")"; }
}

/// <summary>Yielded from a frame routine: waits this many seconds of game time.</summary>
public sealed class WaitForSeconds {
  public readonly float seconds;
  public WaitForSeconds(float seconds) { this.seconds = seconds; }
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
