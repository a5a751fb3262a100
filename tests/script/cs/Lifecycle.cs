// Script components through their whole life, routines that end in every way, tweens that fail,
// components found by a host base type, script components in scene files and copies, and null
// arguments of host members.
using System;
using System.Collections;
using System.Collections.Generic;

public class LifeLogger : ScriptComponent {
  public string tag = "life";
  bool updated, lateUpdated;
  void Wake() { Log.Info(tag + " Wake"); }
  void OnEnable() { Log.Info(tag + " OnEnable"); }
  void Start() { Log.Info(tag + " Start"); }
  void Update() { if (!updated) Log.Info(tag + " Update"); updated = true; }
  void LateUpdate() { if (!lateUpdated) Log.Info(tag + " LateUpdate"); lateUpdated = true; }
  void OnDisable() { Log.Info(tag + " OnDisable"); }
  void OnDestroy() { Log.Info(tag + " OnDestroy"); }
}

public class SecondLogger : LifeLogger {
  public SecondLogger() { tag = "second"; }
}

public class WakeCounter : ScriptComponent {
  public static int wakes;
  void Wake() { wakes++; }
}

public class Cleaner : ScriptComponent {
  public IEnumerator Guarded(string label) {
    try {
      for (;;) yield return null;
    } finally {
      Log.Info("finally " + label);
    }
  }
  public IEnumerator Short() {
    try {
      yield return null;
    } finally {
      Log.Info("finally ended");
    }
  }
}

sealed class Resource : IDisposable {
  public void Dispose() { Log.Info("using disposed"); }
}

public class Settled : ScriptComponent {
  public int count = 1;
  public string label = "none";
  public float speed;
  public Vector2 offset;
  public Ease ease = Ease.Linear;
  public bool on;
  void Wake() { Log.Info("Settled.Wake count " + count + " label " + label); }
  public string Describe() { return "count " + count + " label " + label + " speed " + speed + " offset " + offset.x + "," + offset.y + " ease " + ease + " on " + on; }
}

public static class LifeCases {
  static SceneObject kept;
  static Cleaner cleaner;
  static RoutineHandle removed, stopped;
  static float goodValue;

  public static void AddLogged() {
    kept = SceneObject.Create("logged");
    kept.AddComponent<LifeLogger>();
    kept.AddComponent<SecondLogger>();
  }
  public static void SwitchOff() { kept.SetActive(false); }
  public static void SwitchOn() { kept.SetActive(true); }
  public static void DestroyKept() { HostObject.Destroy(kept); }

  public static void WakeOnInactive() {
    SceneObject sleeper = SceneObject.Create("sleeper");
    sleeper.SetActive(false);
    sleeper.AddComponent<WakeCounter>();
    int afterAdd = WakeCounter.wakes;
    sleeper.SetActive(true);
    int afterOn = WakeCounter.wakes;
    sleeper.SetActive(false);
    sleeper.SetActive(true);
    Log.Info("wakes " + afterAdd + " " + afterOn + " " + WakeCounter.wakes);
  }

  static IEnumerator WithUsing() {
    using (new Resource()) {
      for (;;) yield return null;
    }
  }

  public static void StartGuarded() {
    kept = SceneObject.Create("cleaner");
    cleaner = kept.AddComponent<Cleaner>();
    removed = CoroutineManager.AddCoroutine(cleaner.Guarded("removed"));
    stopped = cleaner.StartRoutine(cleaner.Guarded("stopped"));
    cleaner.StartRoutine(cleaner.Guarded("destroyed"));
    cleaner.StartRoutine(WithUsing());
    CoroutineManager.AddCoroutine(cleaner.Short());
  }
  public static void StopGuarded() {
    CoroutineManager.RemoveCoroutine(removed);
    cleaner.StopRoutine(stopped);
    HostObject.Destroy(kept);
  }

  public static void StartTweens() {
    SceneObject good = SceneObject.Create("good"), bad = SceneObject.Create("bad");
    Tweens.To(() => 0f, x => goodValue = x, 1f, 0.5f).SetTarget(good).SetId("good-one");
    Tweens.To(() => 0f, x => { throw new InvalidOperationException("the setter broke"); }, 1f, 0.5f).SetTarget(bad).SetId("bad-one");
    Tweens.To(() => { throw new InvalidOperationException("the getter broke"); }, x => {}, 1f, 0.5f).SetId(42);
    Tweens.To(() => 0f, x => {}, 1f, 0.02f).OnComplete(() => { throw new InvalidOperationException("the completion broke"); });
    Tweens.Value(0, 1, 0.5f, x => {});
  }
  public static void ReportTweens() { Log.Info("good " + (goodValue > 0 && goodValue < 1) + " running " + Tweens.activeCount); }

  public static void GraphicFound() {
    SceneObject pic = SceneObject.Create("pic");
    pic.AddComponent<Image>();
    Graphic graphic = pic.GetComponent<Graphic>();
    LifeLogger none = pic.GetComponent<LifeLogger>();
    pic.AddComponent<Cleaner>();
    Component first = pic.GetComponent<Component>();
    Log.Info("graphic " + (graphic != null) + " image " + (graphic is Image) + " none " + (none == null) + " first-image " + (first is Image) +
             " text " + (pic.GetComponent<Text>() == null));
  }

  public static void ReadSettled() {
    SceneObject fromFile = SceneObject.Find("fromfile");
    Log.Info("from file " + fromFile.GetComponent<Settled>().Describe());
    SceneObject copy = SceneObject.Instantiate(fromFile, null);
    Settled copied = copy.GetComponent<Settled>();
    Log.Info("copy " + copied.Describe() + " distinct " + !ReferenceEquals(copied, fromFile.GetComponent<Settled>()));
  }

  public static void InstantiateSettledPrefab() {
    SceneObject made = ResManager.Load<Prefab>("t/Settled.prefab").Instantiate();
    Log.Info("prefab " + made.GetComponent<Settled>().Describe());
  }

  static void Try(string name, Action action) {
    try {
      action();
      Log.Info("null " + name + ": taken");
    } catch (ArgumentNullException e) {
      Log.Info("null " + name + ": refused naming " + e.ParamName);
    } catch (Exception e) {
      Log.Info("null " + name + ": " + e.GetType().Name);
    }
  }

  public static void NullArguments() {
    SceneObject go = SceneObject.Create("nulls");
    Button button = go.AddComponent<Button>();
    Cleaner script = go.AddComponent<Cleaner>();
    int tweens = Tweens.activeCount;
    Try("Destroy", () => HostObject.Destroy(null));
    Try("KillTarget", () => Tweens.KillTarget(null, false));
    Try("Kill", () => Tweens.Kill((HostObject)null, false));
    Try("AnchorTo", () => Tweens.AnchorTo(null, new Vector2(1, 1), 1f));
    Try("ScaleTo", () => Tweens.ScaleTo(null, 1f, 1f));
    Try("FadeTo", () => Tweens.FadeTo(null, 1f, 1f));
    Try("To", () => Tweens.To(null, x => {}, 1f, 1f));
    Try("SetString key", () => Settings.SetString(null, "v"));
    Try("SetString value", () => Settings.SetString("k", null));
    Try("CallLater", () => CoroutineManager.CallLater(null));
    Try("AddCoroutine", () => CoroutineManager.AddCoroutine(null));
    Try("StartRoutine", () => script.StartRoutine(null));
    Try("AddClickListener", () => button.AddClickListener(null));
    Try("Find", () => SceneObject.Find(null));
    Try("name", () => go.name = null);
    Try("Create parent", () => SceneObject.Create("orphan", null));
    Try("parent", () => go.parent = null);
    Try("RemoveCoroutine", () => CoroutineManager.RemoveCoroutine(null));
    Try("Log", () => Log.Info(null));
    Log.Info("tweens left " + (Tweens.activeCount - tweens));
    Try("SetTarget", () => Tweens.Value(0, 1, 1, x => {}).SetTarget(null));
  }
}
