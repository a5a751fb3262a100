using System;

/// <summary>The game's entry point: the host calls MainManager.Init once the start-up has downloaded
/// every bundle. It builds the game's screen from content, lets the loading screen go and starts
/// the level the player has reached.</summary>
public static class MainManager {
  const string ScreenPrefab = "game/screens/GameScreen.prefab";
  const string TubePrefab = "game/screens/Tube.prefab";
  const string PiecePrefab = "game/screens/Piece.prefab";
  const string TapHintPrefab = "game/screens/TapHint.prefab";
  const string PickerPrefab = "game/screens/LevelPicker.prefab";
  const string RowPrefab = "game/screens/LevelRow.prefab";
  const string LevelButtonPrefab = "game/screens/LevelButton.prefab";
  const string WinsKey = "sort.wins";
  const int WinsBeforeReview = 3;
  const string LevelFile = "game/levels/levels.txt";

  public static void Init() {
    Log.Info("Sort puzzle: MainManager.Init");
    Prefab screen = ResManager.Load<Prefab>(ScreenPrefab);
    Prefab tube = ResManager.Load<Prefab>(TubePrefab);
    Prefab piece = ResManager.Load<Prefab>(PiecePrefab);
    Prefab tapHint = ResManager.Load<Prefab>(TapHintPrefab);
    Prefab picker = ResManager.Load<Prefab>(PickerPrefab);
    Prefab row = ResManager.Load<Prefab>(RowPrefab);
    Prefab levelButton = ResManager.Load<Prefab>(LevelButtonPrefab);
    TextAsset levelText = ResManager.Load<TextAsset>(LevelFile);
    if (screen == null || tube == null || piece == null || tapHint == null || picker == null || row == null ||
        levelButton == null || levelText == null) {
      Log.Error("Sort puzzle: the game's content is missing (screens or levels)");
      return;
    }
    Level[] levels = Level.ParseAll(levelText.text);
    Log.Info("Sort puzzle: " + levels.Length + " levels");

    SceneObject root = screen.Instantiate();
    SceneObject.KeepAcrossScenes(root);
    GameScreen game = root.AddComponent<GameScreen>();
    game.Setup(levels, tube, piece);
    game.SetLevelPicker(new LevelPicker(picker, row, levelButton, game));
    Tutorial.Attach(tapHint, game);
    AttachDeviceServices();
    GameAds.Attach(game);

    Loading.ClearLoading();
    // The first level starts on the next frame, once the screen's components have started.
    CoroutineManager.CallLater(game.StartReachedLevel);
  }

  // A wrong pour buzzes; after a few won levels the store's rating dialog is offered once.
  static void AttachDeviceServices() {
    GameEvents.WrongMove += VibrateManager.Short;
    GameEvents.LevelWon += (level, moves, seconds) => {
      int wins = Settings.GetInt(WinsKey, 0) + 1;
      Settings.SetInt(WinsKey, wins);
      if (wins == WinsBeforeReview) GameReviewManager.Show(() => Log.Warning("Sort puzzle: the review prompt could not be shown"));
    };
  }
}
