// Delegates of every callback shape; each reports what it received through the log.
using System;
using System.Globalization;
using System.Threading.Tasks;

public sealed class Boxed {
  public int value;
  public Boxed(int v) { value = v; }
}

public static class Shapes {
  static string F(float f) { return f.ToString("R", CultureInfo.InvariantCulture); }
  static string C(Color c) { return F(c.r) + " " + F(c.g) + " " + F(c.b) + " " + F(c.a); }
  static string O(object o) { return o == null ? "null" : o.GetType().Name + ":" + Convert.ToString(o, CultureInfo.InvariantCulture); }

  public static Action Plain() { return () => Log.Info("plain called"); }
  public static Action<Vector2> Vector2() { return v => Log.Info("vector2 " + F(v.x) + " " + F(v.y)); }
  public static Action<string> Text() { return s => Log.Info("text " + (s ?? "null")); }
  public static Action<object> Object() { return o => Log.Info("object " + O(o)); }
  public static ResLoadedHandler Loaded() { return o => Log.Info("loaded " + O(o)); }
  public static Action<float> Float() { return f => Log.Info("float " + F(f)); }
  public static Action<bool> Bool() { return b => Log.Info("bool " + b); }
  public static Func<float> FloatGetter() { return () => 2.75f; }
  public static Action<int> Int() { return i => Log.Info("int " + i); }
  public static Func<int> IntGetter() { return () => -7; }
  public static Action<Color> ColorSetter() { return c => Log.Info("color " + C(c)); }
  public static Func<Color> ColorGetter() { return () => new Color(0.125f, 0.25f, 0.5f, 0.75f); }
  public static Action<RewardedAdResult> Rewarded() { return r => Log.Info("rewarded " + r); }
  public static Action<InterstitialAdResult> Interstitial() { return r => Log.Info("interstitial " + r); }
  public static Action<PointerEventData> Pointer() {
    return d => Log.Info("pointer " + F(d.position.x) + " " + F(d.position.y) + " button " + d.button + " clicks " + d.clickCount);
  }
  public static Func<object, object, int> CompareScriptObjects() { return (a, b) => ((Boxed)a).value * 10 + ((Boxed)b).value; }
  public static Func<object, object, int> CompareObjects() { return (a, b) => a == null && b == null ? -123 : 456; }
  public static Action<Task> TaskDone() { return t => Log.Info("task " + (t == null ? "null" : "status " + t.Status)); }
  public static Func<int, int, int> CompareInts() { return (a, b) => a * 100 + b; }
  public static Action<AdInspectorError> Inspector() { return e => Log.Info("inspector " + e.code + " " + e.message); }
  public static Action<bool, string> BoolText() { return (b, s) => Log.Info("bool-text " + b + " " + s); }
  public static Action<string, bool, string> AdvertisingId() { return (id, tracking, error) => Log.Info("ad-id " + id + " " + tracking + " " + error); }
  public static Action<ConsentFormError> Consent() { return e => Log.Info("consent " + e.code + " " + e.message); }
  public static Action<float> Throwing() { return f => { throw new ArgumentException("the callback broke"); }; }

  // Script objects for the comparisons.
  public static object MakeBoxed(int v) { return new Boxed(v); }
  public static object Seven() { return new Boxed(7); }
  public static object Three() { return new Boxed(3); }
  public static Task DoneTask() { return Task.FromResult(1); }
}
