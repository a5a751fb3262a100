// Script components, routines and listeners.
using System;
using System.Collections;

public class Counter : ScriptComponent {
  public static int wakes;
  void Wake() { wakes++; Log.Info("Counter.Wake " + wakes); }
  void Start() { Log.Info("Counter.Start"); }
  void Update() { Log.Info("Counter.Update"); }
  void FixedStep() { Log.Info("Counter.FixedStep"); }
}

public class Tagged : ScriptComponent {
  public string label;
}

public class BaseScript : ScriptComponent {}
public class DerivedScript : BaseScript {}

public class Clicky : ScriptComponent, IPointerClickHandler {
  public void OnPointerClick(PointerEventData data) { Log.Info("Clicky clicked at " + data.position.x + " " + data.position.y); }
}

public class ClickBreaker : ScriptComponent, IPointerClickHandler {
  public void OnPointerClick(PointerEventData data) { throw new InvalidOperationException("the click handler broke"); }
}

public class Runner : ScriptComponent {
  int steps;
  // Uses its component, and still runs on after it is destroyed: the scheduler owns it.
  IEnumerator Count() {
    for (;; steps++) {
      Log.Info("tick " + steps);
      yield return null;
    }
  }
  IEnumerator Own() {
    for (int i = 0;; i++) {
      Log.Info("own " + i);
      yield return null;
    }
  }
  void Start() {
    CoroutineManager.AddCoroutine(Count());
    StartRoutine(Own());
  }
}

public class Breaker : ScriptComponent {
  void Update() { throw new InvalidOperationException("Update broke"); }
}

public static class Cases {
  static SceneObject kept;

  public static void AddComponentOnce() {
    SceneObject go = SceneObject.Create("host");
    Counter c = go.AddComponent<Counter>();
    Log.Info("added " + (c != null) + " wakes " + Counter.wakes + " found-same " + ReferenceEquals(go.GetComponent<Counter>(), c));
  }

  public static void SameTypeTwice() {
    SceneObject go = SceneObject.Create("twice");
    Tagged a = go.AddComponent<Tagged>();
    a.label = "first";
    Tagged b = go.AddComponent<Tagged>();
    b.label = "second";
    Log.Info("distinct " + !ReferenceEquals(a, b) + " found " + go.GetComponent<Tagged>().label);
  }

  public static void BaseTypeIsNotFound() {
    SceneObject go = SceneObject.Create("derived");
    go.AddComponent<DerivedScript>();
    Log.Info("base-null " + (go.GetComponent<BaseScript>() == null) + " derived-found " + (go.GetComponent<DerivedScript>() != null));
  }

  public static void NoAdaptors() { Log.Info("none-null " + (SceneObject.Create("plain").GetComponent<Counter>() == null)); }

  public static void HostTypes() {
    SceneObject go = SceneObject.Create("texts");
    Log.Info("before " + (go.GetComponent<Text>() == null));
    Text t = go.AddComponent<Text>();
    t.text = "hello";
    Log.Info("text " + go.GetComponent<Text>().text + " same-object " + (go.GetComponent<Text>() == t));
  }

  public static void MakeAndDestroy() {
    kept = SceneObject.Create("doomed");
    HostObject.Destroy(kept);
    Log.Info("destroyed-yet " + (kept == null));
  }

  public static void UseDestroyed() {
    Log.Info("destroyed-now " + (kept == null));
    try {
      kept.AddComponent<Counter>();
      Log.Info("add did not fail");
    } catch (NullReferenceException) {
      Log.Info("add failed with NullReferenceException");
    }
    try {
      kept.GetComponent<Counter>();
      Log.Info("get did not fail");
    } catch (NullReferenceException) {
      Log.Info("get failed with NullReferenceException");
    }
  }

  public static void AddRunner() { kept = SceneObject.Create("runner"); kept.AddComponent<Runner>(); }
  public static void DestroyKept() { HostObject.Destroy(kept); }
  public static void AddClicky() { kept = SceneObject.Create("clicky"); kept.AddComponent<Clicky>(); }
  public static void AddClickBreaker() { kept = SceneObject.Create("click-breaker"); kept.AddComponent<ClickBreaker>(); }
  public static void AddBreaker() { SceneObject.Create("breaker").AddComponent<Breaker>(); }

  static IEnumerator Inner() {
    yield return null;
    Log.Info("inner done at frame " + Time.frameCount);
  }
  static IEnumerator Outer() {
    Log.Info("outer start at frame " + Time.frameCount);
    yield return Inner();
    Log.Info("outer after inner at frame " + Time.frameCount);
    yield return new Wait(0.5f);
    Log.Info("outer after wait at frame " + Time.frameCount);
  }
  public static void RunNested() { CoroutineManager.AddCoroutine(Outer()); }

  public static void TimerThatThrows() {
    CoroutineManager.SetTimeout(0.1f, () => { throw new InvalidOperationException("the timer broke"); });
    CoroutineManager.SetTimeout(0.2f, () => Log.Info("the later timer ran"));
  }

  static void OnPause(object paused) { Log.Info("pause " + paused); }
  public static void AddPause() { CoroutineManager.AddApplicationPauseHandler(OnPause); }
  public static void RemovePause() { CoroutineManager.RemoveApplicationPauseHandler(OnPause); }

  sealed class Ticker {
    public string name;
    public void Tick() { Log.Info("tick of " + name); }
  }
  static Ticker ticker = new Ticker { name = "ticker" };
  public static void AddTicker() { Log.Info("add " + CoroutineManager.AddSecondTimer(ticker.Tick) + " again " + CoroutineManager.AddSecondTimer(ticker.Tick)); }
  public static void RemoveTicker() { CoroutineManager.RemoveSecondTimer(ticker.Tick); }
  public static void AddOtherTicker() { Log.Info("other " + CoroutineManager.AddSecondTimer(new Ticker { name = "other" }.Tick)); }

  public static void MainStatics() {
    Log.Info("zone " + (Main.zone ?? "null") + " platform " + Main.platform);
    Main.zone = "eu";
    Main.platform = EnumPLATFORM.ios;
    Log.Info("zone " + Main.zone + " platform " + Main.platform);
  }

  public static void VectorsByValue() {
    SceneObject go = SceneObject.Create("moved");
    TransformUtils.SetLocalPosition(go, new Vector3(1.5f, -2, 3));
    TransformUtils.SetLocalPositionY(go, 7);
  }

  public static void Collect() {
    // Churn the nursery so surviving objects move, then collect everything.
    for (int i = 0; i < 20000; i++) new object[4].GetHashCode();
    GC.Collect();
    GC.WaitForPendingFinalizers();
    GC.Collect();
  }

  public static void ManagedNullReference() {
    try {
      string s = null;
      Log.Info("length " + s.Length);
    } catch (NullReferenceException) {
      Log.Info("managed null reference caught");
    }
  }

  public static void VectorResult() {
    SceneObject layout = SceneObject.Find("layout");
    TransformUtils.SetAnchoredPosition(layout, new Vector2(12.5f, -3));
    Vector2 p = TransformUtils.GetAnchoredPosition(layout);
    Log.Info("anchored " + p.x.ToString(System.Globalization.CultureInfo.InvariantCulture) + " " + p.y.ToString(System.Globalization.CultureInfo.InvariantCulture));
  }

  public static void LoadText() {
    Asset a = ResManager.Load("cfg/hello.txt");
    Log.Info("loaded text " + (a == null ? "null" : a.text) + " missing " + (ResManager.Load("cfg/none.txt") == null));
  }

  public static void NullCallback() {
    try {
      CoroutineManager.CallLater(null);
      Log.Info("null callback taken");
    } catch (ArgumentNullException e) {
      Log.Info("null callback refused: " + e.ParamName);
    }
  }

  public static void NullArgument() {
    try {
      SceneObject.Create("childless").GetChild(3);
    } catch (Exception e) {
      Log.Info("bad index: " + e.GetType().Name);
    }
  }
}
