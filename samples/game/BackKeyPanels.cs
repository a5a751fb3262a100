/// <summary>The back key (Escape on a desktop) closes the topmost panel: the level picker over the
/// board, else the panel of a solved level, by its one way out (the next level). On the bare board
/// it does nothing.</summary>
public sealed partial class GameScreen {
  void ListenToBackKey() { BackKey.onPressed.AddListener(OnBackKey); }

  void OnDestroy() { BackKey.onPressed.RemoveListener(OnBackKey); }

  void OnBackKey() {
    if (picker != null && picker.isOpen) {
      Log.Info("Sort puzzle: back key closes the level picker");
      picker.Close();
    } else if (winPanel != null && winPanel.activeSelf) {
      Log.Info("Sort puzzle: back key closes the solved level's panel");
      NextLevel();
    }
  }
}
