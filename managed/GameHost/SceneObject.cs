using System;

public partial class SceneObject {
  /// <summary>Adds a component of type T (an engine component or a script class deriving from
  /// ScriptComponent) and returns it; a script component has run its Wake when this returns.
  /// Fails with a NullReferenceException on a destroyed object.</summary>
  public T AddComponent<T>() where T : Component {
    return (T)HostRuntime.RedirectGeneric(this, "AddComponent`1", typeof(T));
  }

  /// <summary>The first component of exactly type T on this object, in component order, or
  /// null. Fails with a NullReferenceException on a destroyed object.</summary>
  public T GetComponent<T>() where T : Component {
    return (T)HostRuntime.RedirectGeneric(this, "GetComponent`1", typeof(T));
  }
}
