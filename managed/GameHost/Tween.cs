using System;

/// <summary>A running value tween (see Tweens.To). The setters return the tween, so they chain:
/// <c>Tweens.To(get, set, 1, 0.3f).SetEase(Ease.OutQuad).OnComplete(done)</c>. Every call on a
/// finished or killed tween does nothing.</summary>
public sealed class Tween {
  internal ulong serial;

  /// <summary>A tween that stands for no running tween (every call on it does nothing); Tweens
  /// hands out the ones that run.</summary>
  public Tween() {}

  internal static Tween FromSerial(ulong s) { return s == 0 ? null : new Tween { serial = s }; }
  internal static ulong SerialOf(Tween t) { return t == null ? 0UL : t.serial; }

  /// <summary>Whether the tween still runs.</summary>
  public bool isActive { get { return Tweens.IsActive(this); } }
  /// <summary>Sets the easing curve.</summary>
  /// <param name="ease">The curve the value follows.</param>
  /// <returns>This tween.</returns>
  public Tween SetEase(Ease ease) { Tweens.SetEase(this, ease); return this; }
  /// <summary>Waits before it starts.</summary>
  /// <param name="seconds">Seconds before it starts.</param>
  /// <returns>This tween.</returns>
  public Tween SetDelay(float seconds) { Tweens.SetDelay(this, seconds); return this; }
  /// <summary>Runs it several times.</summary>
  /// <param name="loops">How many runs (-1 for ever).</param>
  /// <param name="type">Whether each run restarts or goes back the way it came.</param>
  /// <returns>This tween.</returns>
  public Tween SetLoops(int loops, LoopType type) { Tweens.SetLoops(this, loops, type); return this; }
  /// <summary>Runs it several times, each from the start.</summary>
  /// <param name="loops">How many runs (-1 for ever).</param>
  /// <returns>This tween.</returns>
  public Tween SetLoops(int loops) { return SetLoops(loops, LoopType.Restart); }
  /// <summary>Chooses the clock it runs on.</summary>
  /// <param name="unscaled">True for unscaled time, false for game time.</param>
  /// <returns>This tween.</returns>
  public Tween SetUnscaled(bool unscaled) { Tweens.SetUnscaled(this, unscaled); return this; }
  /// <summary>Sets what runs once when the tween reaches its end.</summary>
  /// <param name="callback">The call.</param>
  /// <returns>This tween.</returns>
  public Tween OnComplete(Action callback) { Tweens.OnComplete(this, callback); return this; }
  /// <summary>Ties the tween to an object: it stops when the object is destroyed, and KillTarget finds it.</summary>
  /// <param name="node">The object.</param>
  /// <returns>This tween.</returns>
  public Tween SetTarget(HostObject node) { Tweens.SetTarget(this, node); return this; }
  /// <summary>Gives it an id to kill it by.</summary>
  /// <param name="id">An object as the id.</param>
  /// <returns>This tween.</returns>
  public Tween SetId(HostObject id) { Tweens.SetId(this, id); return this; }
  /// <summary>Gives it an id to kill it by.</summary>
  /// <param name="id">A number as the id.</param>
  /// <returns>This tween.</returns>
  public Tween SetId(long id) { Tweens.SetId(this, id); return this; }
  /// <summary>Gives it an id to kill it by.</summary>
  /// <param name="id">A text as the id.</param>
  /// <returns>This tween.</returns>
  public Tween SetId(string id) { Tweens.SetId(this, id); return this; }
  /// <summary>Stops it; with complete it first jumps to its end value and runs its completion call.</summary>
  /// <param name="complete">Whether to finish it first.</param>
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
  /// <param name="node">The layout node moved.</param>
  /// <param name="to">The anchored position it ends at.</param>
  /// <param name="duration">Seconds it takes.</param>
  /// <returns>The running tween, tied to the node.</returns>
  public static Tween AnchorTo(LayoutNode node, Vector2 to, float duration) {
    Required(node, "node");
    Vector2 from = node.anchoredPosition;
    return To(() => 0f, t => { if (node) node.anchoredPosition = from + (to - from) * t; }, 1f, duration).SetTarget(node);
  }

  /// <summary>Scales an object uniformly to a factor.</summary>
  /// <param name="obj">The object scaled.</param>
  /// <param name="to">The scale it ends at (x and y; z stays 1).</param>
  /// <param name="duration">Seconds it takes.</param>
  /// <returns>The running tween, tied to the object.</returns>
  public static Tween ScaleTo(SceneObject obj, float to, float duration) {
    Required(obj, "obj");
    return To(() => obj.localScale.x, s => { if (obj) obj.localScale = new Vector3(s, s, 1); }, to, duration).SetTarget(obj);
  }

  /// <summary>Fades a graphic's alpha to a value.</summary>
  /// <param name="graphic">The graphic faded.</param>
  /// <param name="to">The alpha it ends at, 0 to 1.</param>
  /// <param name="duration">Seconds it takes.</param>
  /// <returns>The running tween, tied to the graphic.</returns>
  public static Tween FadeTo(Graphic graphic, float to, float duration) {
    Required(graphic, "graphic");
    return To(() => graphic.color.a, a => { if (graphic) TransformUtils.SetAlpha(graphic, a); }, to, duration).SetTarget(graphic);
  }

  /// <summary>Changes a graphic's colour to another.</summary>
  /// <param name="graphic">The graphic recoloured.</param>
  /// <param name="to">The colour it ends at.</param>
  /// <param name="duration">Seconds it takes.</param>
  /// <returns>The running tween, tied to the graphic.</returns>
  public static Tween ColorTo(Graphic graphic, Color to, float duration) {
    Required(graphic, "graphic");
    Color from = graphic.color;
    return To(() => 0f, t => { if (graphic) graphic.color = Color.Lerp(from, to, t); }, 1f, duration).SetTarget(graphic);
  }

  /// <summary>Calls back with a value running from one number to another.</summary>
  /// <param name="from">The first value.</param>
  /// <param name="to">The last value.</param>
  /// <param name="duration">Seconds it takes.</param>
  /// <param name="onValue">Called with each new value.</param>
  /// <returns>The running tween.</returns>
  public static Tween Value(float from, float to, float duration, Action<float> onValue) {
    if (onValue == null) throw new ArgumentNullException("onValue");
    float v = from;
    return To(() => v, x => { v = x; onValue(x); }, to, duration);
  }
}
