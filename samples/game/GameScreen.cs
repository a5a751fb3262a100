using System;
using System.Collections;
using System.Collections.Generic;

/// <summary>The game's one screen: the board of tubes, the header with the level, the clock and
/// the moves, the restart button and the panel shown when a level is solved.</summary>
public sealed class GameScreen : ScriptComponent {
  const string ReachedLevelKey = "sort.reachedLevel";
  const float PieceSize = 84f, PieceStep = 88f, TubeWidth = 116f, TubeGap = 22f, RowGap = 40f;
  const float LiftHeight = 70f, HintDelay = 6f;

  static readonly Color[] Palette = {
    Color.FromHex("#F2545B"), Color.FromHex("#3D8BFD"), Color.FromHex("#4CD07D"), Color.FromHex("#FFD23F"),
    Color.FromHex("#FF9B42"), Color.FromHex("#A86CF0"), Color.FromHex("#3DDCE0"), Color.FromHex("#FF7EC7"),
  };

  Level[] levels;
  Prefab tubePrefab, piecePrefab;
  SceneObject winPanel, panel;
  /// <summary>Where the tubes and pieces are (positions relative to its centre).</summary>
  public SceneObject board;
  Text title, clock, moves, hint, winInfo;

  Level current;
  int levelNumber;  // 1-based
  int moveCount, seconds;
  long levelStartStamp;  // network time (TimeManager.timestamp) when the level started
  readonly List<SceneObject> tubeObjects = new List<SceneObject>();
  readonly List<List<SceneObject>> pieceObjects = new List<List<SceneObject>>();
  int selected = -1;
  bool busy;
  bool clockRunning;
  bool extraTubeGiven;  // the rewarded ad's empty tube, at most one a level
  RoutineHandle hintTimeout;

  LevelPicker picker;

  /// <summary>The level picker opened by the screen's Levels button.</summary>
  public void SetLevelPicker(LevelPicker levelPicker) {
    picker = levelPicker;
    TransformUtils.FindComponent<Button>(sceneObject, "LevelsButton").AddClickListener(() => {
      if (busy) return;
      picker.Open(levels.Length, Math.Max(levelNumber, Settings.GetInt(ReachedLevelKey, 1)));
    });
  }

  public void Setup(Level[] levels, Prefab tube, Prefab piece) {
    this.levels = levels;
    tubePrefab = tube;
    piecePrefab = piece;
    SceneObject root = sceneObject;
    board = root.FindChild("Board");
    winPanel = root.FindChild("WinPanel");
    panel = root.FindChild("WinPanel/Panel");
    title = TransformUtils.FindComponent<Text>(root, "Header/Title");
    clock = TransformUtils.FindComponent<Text>(root, "Header/Clock");
    moves = TransformUtils.FindComponent<Text>(root, "Header/Moves");
    hint = TransformUtils.FindComponent<Text>(root, "Hint");
    winInfo = TransformUtils.FindComponent<Text>(root, "WinPanel/Panel/WinInfo");
    TransformUtils.FindComponent<Button>(root, "RestartButton").AddClickListener(Restart);
    TransformUtils.FindComponent<Button>(root, "WinPanel/Panel/NextButton").AddClickListener(NextLevel);
  }

  /// <summary>The level stored as reached (the first on a fresh install).</summary>
  public void StartReachedLevel() {
    int reached = Settings.GetInt(ReachedLevelKey, 1);
    StartLevel(Math.Max(1, Math.Min(reached, levels.Length)));
    StartRoutine(Intro());
  }

  // The header slides in and the tubes grow into place.
  IEnumerator Intro() {
    SceneObject header = sceneObject.FindChild("Header");
    LayoutNode node = header.layoutNode;
    Vector2 home = node.anchoredPosition;
    node.anchoredPosition = home + new Vector2(0, 160);
    Tweens.AnchorTo(node, home, 0.45f).SetEase(Ease.OutBack);
    yield return null;
    foreach (SceneObject tube in tubeObjects) {
      tube.localScale = new Vector3(0.6f, 0.6f, 1);
      Tweens.ScaleTo(tube, 1f, 0.35f).SetEase(Ease.OutBack);
      yield return new Wait(0.05f);
    }
  }

  public void StartLevel(int number) {
    ClearBoard();
    levelNumber = number;
    current = levels[number - 1].Copy();
    moveCount = 0;
    seconds = 0;
    levelStartStamp = TimeManager.timestamp;
    selected = -1;
    busy = false;
    extraTubeGiven = false;
    title.text = "Level " + number;
    UpdateCounters();
    winPanel.SetActive(false);
    BuildBoard();
    StartClock();
    hint.text = "";
    ArmHint();
    Log.Info("Sort puzzle: level " + number + " started (" + current.tubes.Count + " tubes)");
    GameEvents.RaiseLevelStarted(number);
  }

  void Restart() {
    if (busy) return;
    StartLevel(levelNumber);
  }

  void NextLevel() {
    GameEvents.RaiseNextLevelRequested(levelNumber + 1);
    StartLevel(levelNumber < levels.Length ? levelNumber + 1 : 1);
  }

  /// <summary>Whether an extra empty tube may be asked for now (one a level, not mid-pour or once solved).</summary>
  public bool CanAddEmptyTube { get { return current != null && !extraTubeGiven && !busy && !winPanel.activeSelf; } }

  /// <summary>The reward of the rewarded ad: one more empty tube on the board, pieces kept where they are.</summary>
  public void AddEmptyTube() {
    if (!this || !CanAddEmptyTube) return;
    extraTubeGiven = true;
    Deselect();
    ClearBoard();
    current.tubes.Add(new List<int>());
    BuildBoard();
    Log.Info("Sort puzzle: extra tube added (" + current.tubes.Count + " tubes)");
  }

  // ---- board ----

  void ClearBoard() {
    foreach (SceneObject tube in tubeObjects) Tweens.KillTarget(tube, false);
    foreach (var column in pieceObjects)
      foreach (SceneObject piece in column) {
        Tweens.KillTarget(piece, false);
        HostObject.Destroy(piece);
      }
    foreach (SceneObject tube in tubeObjects) HostObject.Destroy(tube);
    tubeObjects.Clear();
    pieceObjects.Clear();
  }

  int PerRow { get { return current.tubes.Count <= 5 ? current.tubes.Count : (current.tubes.Count + 1) / 2; } }
  float TubeHeight { get { return Level.Capacity * PieceStep + 64f; } }

  // Tubes sit in one or two centred rows; positions are relative to the board's centre.
  public Vector2 TubeCenter(int index) {
    int perRow = PerRow;
    int rows = (current.tubes.Count + perRow - 1) / perRow;
    int row = index / perRow, column = index % perRow;
    int inRow = Math.Min(perRow, current.tubes.Count - row * perRow);
    float x = (column - (inRow - 1) / 2f) * (TubeWidth + TubeGap);
    float y = ((rows - 1) / 2f - row) * (TubeHeight + RowGap);
    return new Vector2(x, y);
  }

  Vector2 SlotCenter(int tube, int slot) {
    Vector2 c = TubeCenter(tube);
    return new Vector2(c.x, c.y - TubeHeight / 2 + 22f + PieceStep / 2 + slot * PieceStep);
  }

  Vector2 AboveTube(int tube) {
    Vector2 c = TubeCenter(tube);
    return new Vector2(c.x, c.y + TubeHeight / 2 + LiftHeight * 0.6f);
  }

  void BuildBoard() {
    for (int i = 0; i < current.tubes.Count; ++i) {
      SceneObject tube = tubePrefab.Instantiate(board);
      tube.name = "Tube" + i;
      tube.layoutNode.sizeDelta = new Vector2(TubeWidth, TubeHeight);
      tube.layoutNode.anchoredPosition = TubeCenter(i);
      TubeView view = tube.AddComponent<TubeView>();
      view.index = i;
      view.screen = this;
      tubeObjects.Add(tube);
      var column = new List<SceneObject>();
      for (int s = 0; s < current.tubes[i].Count; ++s) column.Add(MakePiece(current.tubes[i][s], SlotCenter(i, s)));
      pieceObjects.Add(column);
    }
  }

  SceneObject MakePiece(int colour, Vector2 at) {
    SceneObject piece = piecePrefab.Instantiate(board);
    piece.layoutNode.sizeDelta = new Vector2(PieceSize, PieceSize);
    piece.layoutNode.anchoredPosition = at;
    piece.GetComponent<Image>().color = Palette[colour % Palette.Length];
    return piece;
  }

  // ---- play ----

  public void OnTubeTapped(int index) {
    if (busy || winPanel.activeSelf) return;
    CancelHint();
    if (selected < 0) {
      if (current.tubes[index].Count == 0) return;
      Select(index);
      return;
    }
    int from = selected;
    if (from == index) {
      Deselect();
      return;
    }
    int amount = current.PourAmount(from, index);
    if (amount == 0) {
      WrongMove(index);
      return;
    }
    StartRoutine(PourRoutine(from, index, amount));
  }

  List<SceneObject> TopPieces(int tube, int count) {
    var column = pieceObjects[tube];
    return column.GetRange(column.Count - count, count);
  }

  void Select(int tube) {
    selected = tube;
    int run = current.TopRun(tube);
    List<SceneObject> top = TopPieces(tube, run);
    for (int i = 0; i < top.Count; ++i) {
      int slot = pieceObjects[tube].Count - run + i;
      Tweens.AnchorTo(top[i].layoutNode, SlotCenter(tube, slot) + new Vector2(0, LiftHeight), 0.12f).SetEase(Ease.OutQuad);
    }
  }

  void Deselect() {
    if (selected < 0) return;
    int tube = selected;
    selected = -1;
    var column = pieceObjects[tube];
    for (int slot = 0; slot < column.Count; ++slot) {
      Tweens.KillTarget(column[slot].layoutNode, false);
      Tweens.AnchorTo(column[slot].layoutNode, SlotCenter(tube, slot), 0.12f).SetEase(Ease.InQuad);
    }
  }

  void WrongMove(int target) {
    Deselect();
    GameEvents.RaiseWrongMove();
    // A short shake of the tube that refused the pour.
    LayoutNode node = tubeObjects[target].layoutNode;
    Vector2 home = TubeCenter(target);
    Tweens.Value(0f, 1f, 0.3f, t => {
      if (node) node.anchoredPosition = home + new Vector2((float)Math.Sin(t * Math.PI * 6) * 12f * (1 - t), 0);
    }).SetTarget(node);
  }

  // The top run flies over to the other tube one piece after another.
  IEnumerator PourRoutine(int from, int to, int amount) {
    busy = true;
    selected = -1;
    List<SceneObject> flying = TopPieces(from, amount);
    flying.Reverse();  // the topmost piece leaves first and lands lowest
    int landed = pieceObjects[to].Count;
    for (int i = 0; i < flying.Count; ++i) {
      SceneObject piece = flying[i];
      LayoutNode node = piece.layoutNode;
      TransformUtils.SetMaxSiblingIndex(piece);  // in front of the tubes while it flies
      Tweens.KillTarget(node, false);
      Vector2 up = AboveTube(from), over = AboveTube(to), down = SlotCenter(to, landed + i);
      Tweens.AnchorTo(node, up, 0.1f).SetEase(Ease.OutQuad).OnComplete(() =>
          Tweens.AnchorTo(node, over, 0.18f).SetEase(Ease.InOutQuad).OnComplete(() =>
              Tweens.AnchorTo(node, down, 0.14f).SetEase(Ease.InQuad)));
      yield return new Wait(0.07f);
    }
    yield return new Wait(0.45f);
    foreach (SceneObject piece in flying) {
      pieceObjects[from].Remove(piece);
      pieceObjects[to].Add(piece);
    }
    current.Pour(from, to, amount);
    ++moveCount;
    UpdateCounters();
    busy = false;
    if (current.IsSolved()) Win();
    else ArmHint();
  }

  void Win() {
    StopClock();
    seconds = ElapsedSeconds();
    int next = Math.Min(levelNumber + 1, levels.Length);
    if (Settings.GetInt(ReachedLevelKey, 1) < next) Settings.SetInt(ReachedLevelKey, next);
    winInfo.text = moveCount + (moveCount == 1 ? " move, " : " moves, ") + FormatClock(seconds);
    Log.Info("Sort puzzle: level " + levelNumber + " solved in " + moveCount + " moves, " + FormatClock(seconds));
    CoroutineManager.SetTimeout(0.25f, ShowWinPanel);
    GameEvents.RaiseLevelWon(levelNumber, moveCount, seconds);
  }

  void ShowWinPanel() {
    if (!this) return;
    winPanel.SetActive(true);
    panel.localScale = new Vector3(0.6f, 0.6f, 1);
    Tweens.ScaleTo(panel, 1f, 0.35f).SetEase(Ease.OutBack);
  }

  // ---- clock, counters, hint ----

  void StartClock() {
    if (!clockRunning) CoroutineManager.AddSecondTimer(OnSecond);
    clockRunning = true;
  }

  void StopClock() {
    if (clockRunning) CoroutineManager.RemoveSecondTimer(OnSecond);
    clockRunning = false;
  }

  // The second timer only redraws; the time itself is the network clock's, so a stalled frame or a
  // changed device clock does not change how long a level took.
  void OnSecond() {
    if (!this) return;
    seconds = ElapsedSeconds();
    clock.text = FormatClock(seconds);
  }

  int ElapsedSeconds() { return (int)Math.Max(0, TimeManager.timestamp - levelStartStamp); }

  static string FormatClock(int s) { return (s / 60) + ":" + (s % 60).ToString("00"); }

  void UpdateCounters() {
    clock.text = FormatClock(seconds);
    moves.text = "Moves " + moveCount;
  }

  void ArmHint() {
    CancelHint();
    hintTimeout = CoroutineManager.SetTimeout(HintDelay, ShowHint);
  }

  void CancelHint() {
    CoroutineManager.ClearTimeout(hintTimeout);
    hintTimeout = null;
    if (hint) hint.text = "";
  }

  void ShowHint() {
    hintTimeout = null;
    if (!this) return;
    hint.text = selected < 0 ? "Tap a tube to pick up its top pieces" : "Now tap the tube to pour them into";
    TransformUtils.SetAlpha(hint, 0);
    Tweens.FadeTo(hint, 0.85f, 0.4f);
  }
}
