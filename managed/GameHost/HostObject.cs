using System;

/// <summary>A host object (scene object, component, asset) as scripts see it: a handle to the
/// object in the host. Once the host object is destroyed the script object compares equal to
/// null, and host calls on it fail with a NullReferenceException.</summary>
public abstract partial class HostObject {
  internal ulong handle;

  /// <summary>For the classes of host objects and script components; a new one stands for no
  /// host object until the host gives it one.</summary>
  protected HostObject() {}

  internal static ulong HandleOf(HostObject o) { return ReferenceEquals(o, null) ? 0UL : o.handle; }

  // Another script object of the same class for another host object (a copy of this one).
  internal HostObject WithHandle(ulong other) {
    var o = (HostObject)MemberwiseClone();
    o.handle = other;
    return o;
  }

  static bool IsNullOrDestroyed(HostObject o) { return ReferenceEquals(o, null) || o.handle == 0 || !IsAlive(o.handle); }

  /// <summary>Equal when both stand for the same live host object, or both are null or destroyed.</summary>
  /// <param name="a">One object.</param>
  /// <param name="b">The other object.</param>
  /// <returns>Whether they are the same host object.</returns>
  public static bool operator ==(HostObject a, HostObject b) {
    bool aNull = IsNullOrDestroyed(a), bNull = IsNullOrDestroyed(b);
    if (aNull || bNull) return aNull && bNull;
    return a.handle == b.handle;
  }

  /// <summary>The negation of ==.</summary>
  /// <param name="a">One object.</param>
  /// <param name="b">The other object.</param>
  /// <returns>Whether they are different host objects.</returns>
  public static bool operator !=(HostObject a, HostObject b) { return !(a == b); }

  /// <summary>Whether an object is a live host object.</summary>
  /// <param name="o">The object.</param>
  /// <returns>True for a live host object; false for null or a destroyed one.</returns>
  public static implicit operator bool(HostObject o) { return !IsNullOrDestroyed(o); }

  /// <summary>Whether another object stands for the same host object.</summary>
  /// <param name="other">The object compared with.</param>
  /// <returns>True for the same live host object, or when both are null or destroyed.</returns>
  public override bool Equals(object other) {
    HostObject o = other as HostObject;
    if (ReferenceEquals(o, null)) return other == null && IsNullOrDestroyed(this);
    return this == o;
  }

  /// <summary>Hash of the handle.</summary>
  /// <returns>A hash that script objects of one host object share.</returns>
  public override int GetHashCode() { return handle.GetHashCode(); }
}
