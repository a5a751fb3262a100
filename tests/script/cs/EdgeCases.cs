// Script code at the edges of the host's rules: a Start that is an iterator, time scales that are
// no number, recursion through the host, components destroyed this frame, and an enumerator
// handed to a second routine while it runs.
using System;
using System.Collections;

public class IteratorStart : ScriptComponent {
  IEnumerator Start() {
    Log.Info("iterator Start began at frame " + Time.frameCount);
    yield return null;
    Log.Info("iterator Start resumed at frame " + Time.frameCount);
    yield return new Wait(0.1f);
    Log.Info("iterator Start ended");
  }
}

public class Marker : ScriptComponent {}

public static class EdgeCases {
  static SceneObject kept;
  static int depth, deepest;
  static string failure;

  public static void AddIteratorStart() { kept = SceneObject.Create("iterating"); kept.AddComponent<IteratorStart>(); }
  public static void DestroyKept() { HostObject.Destroy(kept); }

  public static void SetScales() {
    float[] asked = { float.PositiveInfinity, float.NaN, float.NegativeInfinity, 1e9f, -3f, 2.5f };
    foreach (float scale in asked) {
      Time.timeScale = 1f;
      string outcome;
      try {
        Time.timeScale = scale;
        outcome = "scale " + Time.timeScale;
      } catch (ArgumentException) {
        outcome = "refused, scale " + Time.timeScale;
      }
      Log.Info("asked " + scale + ": " + outcome);
    }
    Time.timeScale = 1f;
  }

  // Each level clicks the button again from its own click listener.
  public static void RecurseThroughTheHost() {
    Button button = SceneObject.Create("recursing").AddComponent<Button>();
    button.AddClickListener(() => {
      depth++;
      deepest = Math.Max(deepest, depth);
      try {
        button.Click();
      } catch (InvalidOperationException e) {
        if (failure == null) failure = e.Message;
      }
      depth--;
    });
    button.Click();
    Log.Info("deepest " + deepest + " back to " + depth + " failure: " + failure);
    // The host takes calls again once the recursion is over.
    Log.Info("afterwards found " + (SceneObject.Find("recursing") != null));
  }

  public static void LookUpDestroyedThisFrame() {
    SceneObject holder = SceneObject.Create("holder");
    Marker marker = holder.AddComponent<Marker>();
    Button button = holder.AddComponent<Button>();
    HostObject.Destroy(marker);
    HostObject.Destroy(button);
    Log.Info("after destroy: script " + (holder.GetComponent<Marker>() == null) + " base " + (holder.GetComponent<ScriptComponent>() == null) +
             " host " + (holder.GetComponent<Button>() == null));
    Marker second = holder.AddComponent<Marker>();
    Log.Info("a new one is found " + ReferenceEquals(holder.GetComponent<Marker>(), second));
  }

  static IEnumerator self;
  static IEnumerator ReAddsItself() {
    Log.Info("re-adder step 1");
    try {
      CoroutineManager.AddCoroutine(self);
      Log.Info("re-add taken");
    } catch (InvalidOperationException e) {
      Log.Info("re-add refused: " + e.Message);
    }
    yield return null;
    Log.Info("re-adder step 2");
    yield return null;
    Log.Info("re-adder step 3");
  }
  public static void StartReAdder() {
    self = ReAddsItself();
    CoroutineManager.AddCoroutine(self);
  }
  // The same enumerator handed over twice from outside; once it has ended it may be handed over again.
  static IEnumerator Twice() {
    yield return null;
    Log.Info("twice stepped");
  }
  static IEnumerator twice;
  public static void StartTwice() {
    twice = Twice();
    CoroutineManager.AddCoroutine(twice);
    try {
      CoroutineManager.AddCoroutine(twice);
      Log.Info("second start taken");
    } catch (InvalidOperationException) {
      Log.Info("second start refused");
    }
  }
  public static void StartTwiceAgain() {
    CoroutineManager.AddCoroutine(twice);
    Log.Info("after the end taken");
  }
}
