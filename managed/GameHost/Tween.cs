using System;

/// <summary>A running value tween (see Tweens.To). The setters return the tween, so they chain:
/// <c>Tweens.To(get, set, 1, 0.3f).SetEase(Ease.OutQuad).OnComplete(done)</c>. Every call on a
/// finished or killed tween does nothing.</summary>
public sealed class Tween {
  internal ulong serial;

  internal static Tween FromSerial(ulong s) { return s == 0 ? null : new Tween { serial = s }; }
  internal static ulong SerialOf(Tween t) { return t == null ? 0UL : t.serial; }

  /// <summary>Whether the tween still runs.</summary>
  public bool isActive { get { return Tweens.IsActive(this); } }
  /// <summary>The easing curve.</summary>
  public Tween SetEase(Ease ease) { Tweens.SetEase(this, ease); return this; }
  /// <summary>Seconds before it starts.</summary>
  public Tween SetDelay(float seconds) { Tweens.SetDelay(this, seconds); return this; }
  /// <summary>Loops (-1 for ever).</summary>
  public Tween SetLoops(int loops, LoopType type) { Tweens.SetLoops(this, loops, type); return this; }
  /// <summary>Loops that restart (-1 for ever).</summary>
  public Tween SetLoops(int loops) { return SetLoops(loops, LoopType.Restart); }
  /// <summary>Runs on unscaled time when true.</summary>
  public Tween SetUnscaled(bool unscaled) { Tweens.SetUnscaled(this, unscaled); return this; }
  /// <summary>Called once when the tween reaches its end.</summary>
  public Tween OnComplete(Action callback) { Tweens.OnComplete(this, callback); return this; }
  /// <summary>Stops when this object is destroyed; KillTarget finds it.</summary>
  public Tween SetTarget(HostObject node) { Tweens.SetTarget(this, node); return this; }
  /// <summary>An id to kill it by.</summary>
  public Tween SetId(HostObject id) { Tweens.SetId(this, id); return this; }
  /// <summary>An id to kill it by.</summary>
  public Tween SetId(long id) { Tweens.SetId(this, id); return this; }
  /// <summary>An id to kill it by.</summary>
  public Tween SetId(string id) { Tweens.SetId(this, id); return this; }
  /// <summary>Stops it; with complete it first jumps to its end value and runs its completion call.</summary>
  public void Kill(bool complete = false) { Tweens.Kill(this, complete); }
}

/// <summary>Value tweens: a float driven to a target over a duration along an easing curve.</summary>
public static partial class Tweens {
  // Checked before the tween exists, so a bad call leaves nothing registered; a destroyed object
  // fails as every host call on it does.
  static void Required(HostObject target, string name) {
    if (ReferenceEquals(target, null)) throw new ArgumentNullException(name);
    if (!target) throw new NullReferenceException("the " + name + " has been destroyed");
  }

  /// <summary>Moves a layout node's anchored position to a point.</summary>
  public static Tween AnchorTo(LayoutNode node, Vector2 to, float duration) {
    Required(node, "node");
    Vector2 from = node.anchoredPosition;
    return To(() => 0f, t => { if (node) node.anchoredPosition = from + (to - from) * t; }, 1f, duration).SetTarget(node);
  }

  /// <summary>Scales an object uniformly to a factor.</summary>
  public static Tween ScaleTo(SceneObject obj, float to, float duration) {
    Required(obj, "obj");
    return To(() => obj.localScale.x, s => { if (obj) obj.localScale = new Vector3(s, s, 1); }, to, duration).SetTarget(obj);
  }

  /// <summary>Fades a graphic's alpha to a value.</summary>
  public static Tween FadeTo(Graphic graphic, float to, float duration) {
    Required(graphic, "graphic");
    return To(() => graphic.color.a, a => { if (graphic) TransformUtils.SetAlpha(graphic, a); }, to, duration).SetTarget(graphic);
  }

  /// <summary>Changes a graphic's colour to another.</summary>
  public static Tween ColorTo(Graphic graphic, Color to, float duration) {
    Required(graphic, "graphic");
    Color from = graphic.color;
    return To(() => 0f, t => { if (graphic) graphic.color = Color.Lerp(from, to, t); }, 1f, duration).SetTarget(graphic);
  }

  /// <summary>Calls back with a value running from one number to another.</summary>
  public static Tween Value(float from, float to, float duration, Action<float> onValue) {
    if (onValue == null) throw new ArgumentNullException("onValue");
    float v = from;
    return To(() => v, x => { v = x; onValue(x); }, to, duration);
  }
}
