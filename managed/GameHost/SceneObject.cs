using System;

public partial class SceneObject {
  /// <summary>Adds a component of type T; on an active object a script component has run its Wake
  /// (and OnEnable) when this returns, on an inactive one it runs them when first switched on.
  /// Fails with a NullReferenceException on a destroyed object.</summary>
  /// <typeparam name="T">An engine component or a script class deriving from ScriptComponent.</typeparam>
  /// <returns>The new component.</returns>
  public T AddComponent<T>() where T : Component {
    return (T)HostRuntime.RedirectGeneric(this, "AddComponent`1", typeof(T));
  }

  /// <summary>The first component of type T on this object, in component order: of a host type,
  /// also of a type derived from it (GetComponent&lt;Graphic&gt; finds an Image); of a script class,
  /// exactly that class. Fails with a NullReferenceException on a destroyed object.</summary>
  /// <typeparam name="T">The component type.</typeparam>
  /// <returns>The component, or null.</returns>
  public T GetComponent<T>() where T : Component {
    return (T)HostRuntime.RedirectGeneric(this, "GetComponent`1", typeof(T));
  }

  /// <summary>The first component of type T below this object: its children are searched
  /// depth-first in sibling order (a child's own components, then its children's), this object
  /// itself not; inactive objects count. Types match as in GetComponent.</summary>
  /// <typeparam name="T">The component type.</typeparam>
  /// <returns>The component, or null.</returns>
  public T GetComponentBelow<T>() where T : Component {
    int count = childCount;
    for (int i = 0; i < count; i++) {
      SceneObject child = GetChild(i);
      T found = child.GetComponent<T>();
      if (found == null) found = child.GetComponentBelow<T>();
      if (found != null) return found;
    }
    return null;
  }
}
