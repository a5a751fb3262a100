using System.Collections;

/// <summary>The game's entry point: the host calls MainManager.Init once the start-up has
/// downloaded every bundle. Edit this file and save: `gamehost dev` restarts the game with it.</summary>
public static class MainManager {
  public static void Init() {
    Prefab screen = ResManager.Load<Prefab>("screens/Screen.prefab");
    if (screen == null) {
      Log.Error("__NAME__: screens/Screen.prefab is missing from the content");
      return;
    }
    SceneObject root = screen.Instantiate();
    SceneObject.KeepAcrossScenes(root);
    Text title = TransformUtils.FindComponent<Text>(root, "Title");
    title.text = "Hello from __NAME__";

    SceneObject button = TransformUtils.FindComponent<LayoutNode>(root, "PressButton").sceneObject;
    int presses = 0;
    TransformUtils.FindComponent<Button>(root, "PressButton").AddClickListener(() => {
      presses++;
      title.text = "Pressed " + presses + (presses == 1 ? " time" : " times");
      // A tween: the button pops and settles back.
      Tweens.To(() => 1.2f, s => button.localScale = new Vector3(s, s, 1), 1f, 0.3f).SetEase(Ease.OutBack);
    });

    // A routine: the title breathes, one step a frame, for the life of the game.
    CoroutineManager.AddCoroutine(Breathe(title));

    Loading.ClearLoading();
    Log.Info("__NAME__: running");
  }

  static IEnumerator Breathe(Text title) {
    float t = 0;
    while (title != null) {
      t += Time.deltaTime;
      float a = 0.75f + 0.25f * (float)System.Math.Cos(t * 2);
      Color c = title.color;
      title.color = new Color(c.r, c.g, c.b, a);
      yield return null;
    }
  }
}
