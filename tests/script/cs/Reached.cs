// The everyday helpers of the host API: colours, vector products, the float helpers, waits in game
// and in real time, the scroll view's position, a component search below an object and a text set
// to null.
using System;

public static class ReachedCases {
  static string F(float v) { return v.ToString("0.###", System.Globalization.CultureInfo.InvariantCulture); }

  public static void Values() {
    Vector3 cross = Vector3.Cross(new Vector3(1, 0, 0), new Vector3(0, 1, 0));
    Log.Info("cross " + F(cross.x) + "," + F(cross.y) + "," + F(cross.z) + " dot " + F(Vector3.Dot(new Vector3(1, 2, 3), new Vector3(4, 5, 6))) +
             " dot2 " + F(Vector2.Dot(new Vector2(1, 2), new Vector2(3, 4))) + " length " + F(new Vector2(3, 4).magnitude) +
             " normal " + F(new Vector3(0, 0, 5).normalized.z) + " distance " + F(Vector2.Distance(Vector2.zero, new Vector2(6, 8))));
    Log.Info("colours " + (Color.red == new Color(1, 0, 0)) + " " + (Color.green == new Color(0, 1, 0)) + " " + (Color.blue == new Color(0, 0, 1)) +
             " " + (Color.yellow == new Color(1, 1, 0)) + " " + F(Color.grey.r) + " " + F(Color.orange.g));
    Log.Info("maths " + F(FloatMath.Sin(FloatMath.Pi / 2)) + " " + F(180 * FloatMath.RadiansPerDegree) + " " + F(FloatMath.InverseLerp(2, 4, 3)) +
             " " + F(FloatMath.Wrap(-1, 5)) + " " + F(FloatMath.MoveTowards(0, 10, 3)) + " " + F(FloatMath.MoveTowards(9, 10, 3)) + " " +
             FloatMath.CeilingToInt(1.2f) + " " + FloatMath.NearlyEqual(0.1f + 0.2f, 0.3f));
  }

  // With the game stopped (time scale 0) the real-time wait ends and the game-time wait does not
  // until the scale rises again; each goes on on the frame thread.
  public static void StartWaits() {
    Time.timeScale = 0;
    WaitGame();
    WaitReal();
  }
  static async void WaitGame() {
    await CoroutineManager.WaitGameSeconds(0.05f);
    Log.Info("game wait over at frame " + (Time.frameCount > 0) + " scale " + F(Time.timeScale));
  }
  static async void WaitReal() {
    await CoroutineManager.WaitRealSeconds(0.05f);
    Log.Info("real wait over at frame " + (Time.frameCount > 0) + " scale " + F(Time.timeScale));
  }
  public static void ResumeTime() { Time.timeScale = 1; }

  public static void SearchScrollAndClear() {
    SceneObject root = SceneObject.Find("Screen");
    Log.Info("below none " + (root.GetComponentBelow<Button>() == null) + " self skipped " + (root.GetComponentBelow<Canvas>() == null));
    Text first = root.GetComponentBelow<Text>();
    Log.Info("below first " + first.sceneObject.name);
    ScrollView view = root.GetComponentBelow<ScrollView>();
    view.ScrollTo(new Vector2(0, 1));
    Log.Info("scrolled to " + F(view.scrollPosition.y));
    view.ScrollTo(new Vector2(0, 0.5f));
    Log.Info("scrolled to " + F(view.scrollPosition.y));
    first.text = null;
    Log.Info("cleared [" + first.text + "]");
  }
}
