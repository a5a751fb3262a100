using System;

/// <summary>The first level's tutorial: a tap mark over the tube to pick up from, then, while a
/// tube's pieces are lifted, over the empty tube to pour them into. The mark lets every touch
/// through to the tube below it (pass-through), so the player simply taps where it points. It is
/// done, once per install, when the player has made a pour; a tap that lifts nothing or is refused
/// leaves the mark where it is needed.</summary>
public static class Tutorial {
  const string DoneKey = "sort.tutorialDone";
  const int FirstTube = 0, EmptyTube = 2;  // level 1: "RRBB BBRR ."
  static SceneObject mark;
  static int pointedAt;

  public static void Attach(Prefab tapHint, GameScreen screen) {
    // A board laid out anew (another window, the banner's strip) moves the tubes under the mark.
    screen.BoardLaidOut += () => PointAt(screen, pointedAt);
    GameEvents.LevelStarted += level => {
      Remove();
      if (level != 1 || Settings.GetInt(DoneKey, 0) != 0) return;
      mark = tapHint.Instantiate(screen.board);
      mark.name = "TapHint";
      PointAt(screen, FirstTube);
      Log.Info("Sort puzzle: tutorial shown");
    };
    // The mark follows what the board does, not the taps on it: the empty tube takes whatever is lifted.
    GameEvents.SelectionChanged += tube => PointAt(screen, tube < 0 ? FirstTube : EmptyTube);
    GameEvents.Poured += (from, to) => Done();
    GameEvents.LevelWon += (level, moves, seconds) => Remove();
  }

  static void Done() {
    if (!mark) return;
    Settings.SetInt(DoneKey, 1);
    Remove();
    Log.Info("Sort puzzle: tutorial done");
  }

  static void PointAt(GameScreen screen, int tube) {
    if (!mark) return;
    pointedAt = tube;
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
