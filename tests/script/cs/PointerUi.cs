// The pointer listener, the reporting scroll view, vibration and the review prompt as the game
// scripts use them; each reports through the log.
using System;
using System.Globalization;

public static class PointerUi {
  static string F(float f) { return f.ToString("R", CultureInfo.InvariantCulture); }

  public static void Listen() {
    UIEventListener listener = SceneObject.Find("Overlay").GetComponent<UIEventListener>();
    listener.isAllowThrough = true;
    listener.AddDownListener(d => Log.Info("script down " + F(d.position.x) + " " + F(d.position.y)));
    listener.AddUpListener(d => Log.Info("script up"));
    Log.Info("allow through " + listener.isAllowThrough);
  }

  public static void WatchDrags() {
    HorizontalScrollRect list = SceneObject.Find("List").GetComponent<HorizontalScrollRect>();
    list.onBegionDrag.AddListener(p => Log.Info("drag began " + F(p.x) + " " + F(p.y)));
    list.onEndDrag.AddListener(p => Log.Info("drag ended " + F(p.x) + " " + F(p.y)));
  }

  public static void Vibrate() {
    VibrateManager.Short();
    Log.Info("vibration " + VibrateManager.enabled);
    VibrateManager.enabled = true;
    Log.Info("vibration again " + VibrateManager.enabled);
  }

  public static void WatchWheel() { SceneObject.Find("List").AddComponent<WheelWatcher>(); }

  public static void Review() { GameReviewManager.Show(() => Log.Info("review failed")); }
}

public class WheelWatcher : ScriptComponent, IScrollHandler {
  public void OnScroll(PointerEventData data) {
    Log.Info("wheel " + data.scrollDelta.x.ToString(CultureInfo.InvariantCulture) + " " + data.scrollDelta.y.ToString(CultureInfo.InvariantCulture));
  }
}
