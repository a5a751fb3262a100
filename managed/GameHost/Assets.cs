using System;
using System.Collections.Generic;

public partial class Asset {
  internal static T As<T>(Asset a) where T : Asset {
    if (ReferenceEquals(a, null)) return null;
    T view = a as T;
    if (!ReferenceEquals(view, null)) return view;
    view = (T)Activator.CreateInstance(typeof(T), true);
    view.handle = a.handle;
    return view;
  }

  internal static AssetKind KindFor(Type t) {
    if (t == typeof(Texture)) return AssetKind.Texture;
    if (t == typeof(Prefab)) return AssetKind.Prefab;
    return AssetKind.TextAsset;
  }

  /// <summary>The same asset seen as a texture, a prefab or a text asset.</summary>
  /// <typeparam name="T">Texture, Prefab, TextAsset or Asset.</typeparam>
  /// <returns>The asset as T; null when its kind does not fit (any asset is a TextAsset).</returns>
  public T As<T>() where T : Asset {
    AssetKind want = KindFor(typeof(T));
    if (want != AssetKind.TextAsset && kind != want) return null;
    return As<T>(this);
  }
}

public partial class Prefab {
  /// <summary>Builds a copy of the prefab's object tree under a parent.</summary>
  /// <param name="parent">Where the copy goes; null makes it a root object.</param>
  /// <returns>The copy's root.</returns>
  public SceneObject Instantiate(SceneObject parent = null) { return InstantiateAsset(this, parent); }
}

public partial class Image {
  /// <summary>Shows a texture (sets the sprite to the texture's asset path).</summary>
  public Texture texture {
    set {
      const string root = "Assets/Resources/";
      string n = ReferenceEquals(value, null) ? "" : value.name;
      sprite = n.StartsWith(root, StringComparison.Ordinal) ? n.Substring(root.Length) : n;
    }
  }
}

/// <summary>Resources: assets and scenes from bundles, downloaded on demand.</summary>
public static partial class ResManager {
  /// <summary>Loads an asset below the resources root.</summary>
  /// <typeparam name="T">Texture, Prefab, TextAsset or Asset.</typeparam>
  /// <param name="path">The asset's path below the resources root, extension kept.</param>
  /// <returns>The asset as T; null when absent or of another kind.</returns>
  public static T Load<T>(string path) where T : Asset {
    return Asset.As<T>(Load(path, Asset.KindFor(typeof(T))));
  }
}

// Conversions between the arrays of the host calls and the lists scripts use.
static class HostLists {
  internal static int[] ToArray(List<int> list) { return list == null ? null : list.ToArray(); }
  internal static List<object> ToList(object[] array) { return array == null ? new List<object>() : new List<object>(array); }
}

/// <summary>One-call helpers to place and arrange scene nodes and layout nodes.</summary>
public static partial class TransformUtils {
  /// <summary>The component of type T on the node at a child path below a node. A path that finds
  /// nothing fails with an ArgumentException.</summary>
  /// <typeparam name="T">The component type.</typeparam>
  /// <param name="node">Where the path starts.</param>
  /// <param name="path">A child path ("a/b"), or null for the node itself.</param>
  /// <returns>The component; null when that node has none of that type.</returns>
  public static T FindComponent<T>(SceneObject node, string path = null) where T : Component {
    return FindNode(node, path).GetComponent<T>();
  }
}

/// <summary>Records of the game's binary data files.</summary>
public static partial class BinaryReaderUtils {
  /// <summary>Reads one length-prefixed string: an unsigned 16-bit count of characters (UTF-16
  /// code units), then that many characters in the reader's encoding. The stream's end inside the
  /// count fails with an EndOfStreamException; inside the text the string is shorter.</summary>
  /// <param name="reader">The reader, at the string's count.</param>
  /// <returns>The string read.</returns>
  public static string ReadStringx(System.IO.BinaryReader reader) {
    int count = reader.ReadUInt16();
    return new string(reader.ReadChars(count));
  }
}

/// <summary>The settings store: values by key, kept across restarts.</summary>
public static partial class Settings {
  /// <summary>The stored integer under a key.</summary>
  /// <param name="key">The key.</param>
  /// <returns>The value, or 0 when none is stored.</returns>
  public static int GetInt(string key) { return GetInt(key, 0); }
  /// <summary>The stored float under a key.</summary>
  /// <param name="key">The key.</param>
  /// <returns>The value, or 0 when none is stored.</returns>
  public static float GetFloat(string key) { return GetFloat(key, 0f); }
  /// <summary>The stored text under a key.</summary>
  /// <param name="key">The key.</param>
  /// <returns>The value, or "" when none is stored.</returns>
  public static string GetString(string key) { return GetString(key, ""); }
}
