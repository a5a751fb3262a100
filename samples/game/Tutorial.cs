using System;

/// <summary>The first level's tutorial: a tap mark over the tube to pick up from, then over the
/// tube to pour into. The mark lets every touch through to the tube below it (pass-through), so
/// the player simply taps where it points. It shows once per install.</summary>
public static class Tutorial {
  const string DoneKey = "sort.tutorialDone";
  static SceneObject mark;
  static int step;

  public static void Attach(Prefab tapHint, GameScreen screen) {
    // A board laid out anew (another window, the banner's strip) moves the tubes under the mark.
    screen.BoardLaidOut += () => { if (mark) PointAt(screen, step == 0 ? 0 : 2); };
    GameEvents.LevelStarted += level => {
      Remove();
      if (level != 1 || Settings.GetInt(DoneKey, 0) != 0) return;
      mark = tapHint.Instantiate(screen.board);
      mark.name = "TapHint";
      step = 0;
      PointAt(screen, 0);
      Log.Info("Sort puzzle: tutorial shown");
      // The tap finishes (its click reaches the tube below) before the mark moves on.
      mark.GetComponent<UIEventListener>().AddClickListener(data => CoroutineManager.CallLater(() => Advance(screen)));
    };
    GameEvents.LevelWon += (level, moves, seconds) => Remove();
  }

  static void Advance(GameScreen screen) {
    ++step;
    if (step == 1) {
      PointAt(screen, 2);
      return;
    }
    Settings.SetInt(DoneKey, 1);
    Remove();
    Log.Info("Sort puzzle: tutorial done");
  }

  static void PointAt(GameScreen screen, int tube) {
    if (!mark) return;
    LayoutNode node = mark.layoutNode;
    Tweens.KillTarget(mark, false);
    node.anchoredPosition = screen.TubeCenter(tube);
    TransformUtils.SetMaxSiblingIndex(mark);
    mark.localScale = Vector3.one;
    Tweens.ScaleTo(mark, 0.8f, 0.45f).SetEase(Ease.InOutSine).SetLoops(-1, LoopType.Yoyo);
  }

  static void Remove() {
    if (mark) {
      Tweens.KillTarget(mark, false);
      HostObject.Destroy(mark);
    }
    mark = null;
  }
}
