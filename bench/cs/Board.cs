// A puzzle board as a game's restart builds it: tubes and pieces from prefabs, a script component
// with a routine and a click listener on every tube, a tween on every object; then taken down.
using System;
using System.Collections;

public sealed class BoardTube : ScriptComponent, IPointerClickHandler {
  public int index;
  public int pulses;

  IEnumerator Pulse() {
    for (;;) {
      pulses++;
      yield return null;
    }
  }

  void Start() { StartRoutine(Pulse()); }
  public void OnPointerClick(PointerEventData data) { pulses = 0; }
}

public static class Board {
  const int Tubes = 5, PiecesPerTube = 2;
  static Prefab tube, piece;
  static SceneObject root;
  static int taps;

  public static void Load() {
    tube = ResManager.Load<Prefab>("board/Tube.prefab");
    piece = ResManager.Load<Prefab>("board/Piece.prefab");
    root = SceneObject.Create("Board");
  }

  public static void Build() {
    for (int i = 0; i < Tubes; i++) {
      SceneObject t = tube.Instantiate(root);
      t.name = "Tube" + i;
      t.layoutNode.anchoredPosition = new Vector2(i * 120f, 0);
      BoardTube view = t.AddComponent<BoardTube>();
      view.index = i;
      t.GetComponent<Button>().AddClickListener(() => taps++);
      Tweens.ScaleTo(t, 1f, 0.3f).SetEase(Ease.OutBack);
      for (int p = 0; p < PiecesPerTube; p++) {
        SceneObject made = piece.Instantiate(root);
        made.layoutNode.anchoredPosition = new Vector2(i * 120f, p * 88f);
        Image image = made.GetComponent<Image>();
        image.color = new Color(1, 0.5f, 0.25f, 1);
        Tweens.FadeTo(image, 0.5f, 0.2f);
      }
    }
  }

  public static void Clear() {
    for (int i = root.childCount - 1; i >= 0; i--) {
      SceneObject child = root.GetChild(i);
      Tweens.KillTarget(child, false);
      HostObject.Destroy(child);
    }
  }

  public static long ManagedBytes() { return GC.GetTotalMemory(true); }
}

public static class MainManager {
  public static void Init() { Board.Load(); }
}
