using System;
using System.Collections;
using System.Collections.Generic;

/// <summary>The game's one screen: the board of tubes, the header with the level, the clock and
/// the moves, the restart button and the panel shown when a level is solved.</summary>
public sealed partial class GameScreen : ScriptComponent {
  const string ReachedLevelKey = "sort.reachedLevel";
  // Board sizes at full scale; a board with more tubes than fit is drawn smaller, all together.
  const float PieceSize = 84f, PieceStep = 88f, TubeWidth = 116f, TubeGap = 22f, RowGap = 40f;
  const float LiftHeight = 70f, HintDelay = 6f;
  // How far a flying piece rises over a tube's top: room the top row keeps below the header.
  const float FlightRoom = 84f;
  // The screen's bands, in canvas units: the header on top, the buttons and the hint above the
  // banner strip at the bottom, the board in between.
  const float HeaderBand = 196f, Margin = 16f, ButtonHeight = 96f, ButtonWidth = 210f, HintHeight = 60f;
  // Room kept for the banner before it has loaded: an adaptive banner is about this share of the
  // screen's shorter side tall (its width on a phone held upright), however the screen is held.
  const float BannerShareOfShorterSide = 0.16f;
  // Two rows of tubes only when their tubes come out this much larger than one row's: a row that
  // nearly fits reads better than two short ones.
  const float TwoRowsGain = 1.1f;
  // Taps made during a pour wait for it; a player cannot be more than a few taps ahead.
  const int MostTapsWaiting = 4;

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
  // Taps made during a pour (tubes, Restart, Levels, "+1 Tube"), carried out in order when it ends.
  readonly Queue<Action> tapsDuringPour = new Queue<Action>();

  // The level clock stands still while a full-screen ad, the level picker or a pause is up.
  int pauseReasons;
  float pausedSince, pausedSeconds;

  // The laid-out screen: its size and banner strip (canvas units) and the board's scale.
  Vector2 laidOutSize;
  float laidOutInset = -1;
  float boardScale = 1f;
  int perRow = 1;  // tubes in the board's top row: all of them, or half when two rows give larger tubes
  Vector2 boardOffset;  // where the tubes' block is centred, relative to the board's centre
  Button extraTubeButton;

  LevelPicker picker;

  /// <summary>The level picker opened by the screen's Levels button.</summary>
  public void SetLevelPicker(LevelPicker levelPicker) {
    picker = levelPicker;
    TransformUtils.FindComponent<Button>(sceneObject, "LevelsButton").AddClickListener(() => AfterPour(OpenPicker));
  }

  void OpenPicker() {
    if (picker.isOpen) return;
    picker.Open(levels.Length, Math.Max(levelNumber, Settings.GetInt(ReachedLevelKey, 1)));
  }

  /// <summary>The bottom strip kept free for the banner, in canvas units.</summary>
  public float BottomInset { get { return laidOutInset < 0 ? BannerInset() : laidOutInset; } }

  /// <summary>Carries out a tap now or, made during a pour, once the pour has ended: the flying
  /// pieces know where they go, so nothing may change the board under them.</summary>
  public void AfterPour(Action action) {
    if (!busy) {
      action();
      return;
    }
    if (tapsDuringPour.Count >= MostTapsWaiting) tapsDuringPour.Dequeue();
    tapsDuringPour.Enqueue(action);
  }

  // The taps made during the pour act in order, until one starts the next pour (the rest wait for
  // its end) or something covers the board (the panel, the picker, an ad: the rest are dropped).
  void RunTapsMadeDuringPour() {
    while (tapsDuringPour.Count > 0 && !busy) {
      if (winPanel.activeSelf || pauseReasons > 0) {
        tapsDuringPour.Clear();
        return;
      }
      tapsDuringPour.Dequeue()();
    }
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
    extraTubeButton = TransformUtils.FindComponent<Button>(root, "ExtraTubeButton");
    ListenToBackKey();
    CoroutineManager.AddApplicationPauseHandler(paused => {
      if (!(paused is bool)) return;
      if ((bool)paused) PauseClock();
      else ResumeClock();
    });
    LayOut();
  }

  // ---- layout ----

  float CanvasScale() {
    Canvas canvas = sceneObject.GetComponent<Canvas>();
    float scale = canvas != null ? canvas.scaleFactor : 1f;
    return scale > 0 ? scale : 1f;
  }

  Vector2 CanvasSize() { return Screen.size / CanvasScale(); }

  float BannerInset() {
    float pixels = BannerAdManager.bannerAdHeight;
    if (pixels <= 0) pixels = Math.Min(Screen.size.x, Screen.size.y) * BannerShareOfShorterSide;
    return pixels / CanvasScale();
  }

  // The screen follows the window and the banner: laid out again when either changes (never
  // mid-pour: the flying pieces know where they go).
  void Update() {
    if (busy) return;
    if (CanvasSize() == laidOutSize && Math.Abs(BannerInset() - laidOutInset) < 0.5f) return;
    LayOut();
    if (current != null) PlaceBoard();
  }

  void LayOut() {
    laidOutSize = CanvasSize();
    laidOutInset = BannerInset();
    float width = Math.Min(ButtonWidth, (laidOutSize.x - 4 * Margin) / 3);
    float buttonsY = laidOutInset + Margin + ButtonHeight / 2;
    string[] buttons = { "RestartButton", "ExtraTubeButton", "LevelsButton" };
    for (int i = 0; i < buttons.Length; ++i) {
      LayoutNode node = sceneObject.FindChild(buttons[i]).layoutNode;
      node.anchorMin = new Vector2(0.5f, 0);
      node.anchorMax = new Vector2(0.5f, 0);
      node.sizeDelta = new Vector2(width, ButtonHeight);
      node.anchoredPosition = new Vector2((i - 1) * (width + Margin), buttonsY);
    }
    float hintY = buttonsY + ButtonHeight / 2 + Margin / 2 + HintHeight / 2;
    LayoutNode hintNode = hint.sceneObject.layoutNode;
    hintNode.anchorMin = new Vector2(0.5f, 0);
    hintNode.anchorMax = new Vector2(0.5f, 0);
    hintNode.sizeDelta = new Vector2(laidOutSize.x - 2 * Margin, HintHeight);
    hintNode.anchoredPosition = new Vector2(0, hintY);
    LayoutNode boardNode = board.layoutNode;
    boardNode.anchorMin = new Vector2(0, 0);
    boardNode.anchorMax = new Vector2(1, 1);
    boardNode.offsetMin = new Vector2(0, hintY + HintHeight / 2 + Margin / 2);
    boardNode.offsetMax = new Vector2(0, -HeaderBand);
    if (picker != null && picker.isOpen) picker.LayOut(laidOutInset);
  }

  // The board's rows and scale: tubes and pieces shrink together until the rows, with room for a
  // flying piece over the top row, fit the board. The tubes stand in one row unless two rows make
  // them clearly larger (a tall screen with many tubes).
  void FitBoard() {
    int count = current.tubes.Count;
    float oneRow = Math.Min(1f, ScaleToFit(count, 1));
    float twoRows = count > 1 ? Math.Min(1f, ScaleToFit((count + 1) / 2, 2)) : 0;
    bool inTwoRows = twoRows > oneRow * TwoRowsGain;
    perRow = inTwoRows ? (count + 1) / 2 : count;
    // A window too small for any board still gets one, if a tiny one.
    boardScale = Math.Max(0.1f, inTwoRows ? twoRows : oneRow);
    boardOffset = new Vector2(0, -FlightRoom * boardScale / 2);
  }

  float ScaleToFit(int tubesPerRow, int rows) {
    float boardWidth = laidOutSize.x - 2 * Margin;
    float boardHeight = laidOutSize.y - HeaderBand - board.layoutNode.offsetMin.y;
    float needWidth = tubesPerRow * TubeWidth + (tubesPerRow - 1) * TubeGap;
    float needHeight = rows * TubeHeight + (rows - 1) * RowGap + FlightRoom;
    return Math.Min(boardWidth / needWidth, boardHeight / needHeight);
  }

  /// <summary>The level stored as reached (the first on a fresh install).</summary>
  public void StartReachedLevel() {
    int reached = Settings.GetInt(ReachedLevelKey, 1);
    StartLevel(Math.Max(1, Math.Min(reached, levels.Length)));
    StartRoutine(Intro());
  }

  // The header slides in and the tubes grow into place, each with its pieces.
  IEnumerator Intro() {
    SceneObject header = sceneObject.FindChild("Header");
    LayoutNode node = header.layoutNode;
    Vector2 home = node.anchoredPosition;
    node.anchoredPosition = home + new Vector2(0, 160);
    Tweens.AnchorTo(node, home, 0.45f).SetEase(Ease.OutBack);
    for (int i = 0; i < tubeObjects.Count; ++i) GrowTube(i, 0.6f);
    yield return null;
    for (int i = 0; i < tubeObjects.Count; ++i) {
      int index = i;
      SceneObject tube = tubeObjects[i];
      Tweens.Value(0.6f, 1f, 0.35f, t => { if (tube && index < tubeObjects.Count && tubeObjects[index] == tube) GrowTube(index, t); })
          .SetEase(Ease.OutBack).SetTarget(tube);
      yield return new Wait(0.05f);
    }
  }

  // A tube and its pieces at `scale` around the tube's centre.
  void GrowTube(int index, float scale) {
    tubeObjects[index].localScale = new Vector3(scale, scale, 1);
    // Pieces on the move (lifted, flying) are the pour's; the pour's end puts everything in place.
    if (busy || selected == index) return;
    Vector2 centre = TubeCenter(index);
    var column = pieceObjects[index];
    for (int slot = 0; slot < column.Count; ++slot) {
      column[slot].localScale = new Vector3(scale, scale, 1);
      column[slot].layoutNode.anchoredPosition = centre + (SlotCenter(index, slot) - centre) * scale;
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
    tapsDuringPour.Clear();
    extraTubeGiven = false;
    ShowExtraTubeUsed(false);
    pausedSeconds = 0;
    pausedSince = Time.unscaledTime;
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

  void Restart() { AfterPour(() => StartLevel(levelNumber)); }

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
    ShowExtraTubeUsed(true);
    Deselect();
    ClearBoard();
    current.tubes.Add(new List<int>());
    BuildBoard();
    Log.Info("Sort puzzle: extra tube added (" + current.tubes.Count + " tubes)");
  }

  // The "+1 Tube" button looks spent once its tube is on the board, until the next level.
  void ShowExtraTubeUsed(bool used) {
    if (!extraTubeButton) return;
    extraTubeButton.interactable = !used;
    Image image = extraTubeButton.sceneObject.GetComponent<Image>();
    if (image) image.color = used ? new Color(0.3f, 0.36f, 0.42f, 1) : new Color(0.2f, 0.72f, 0.45f, 1);
    Text label = TransformUtils.FindComponent<Text>(extraTubeButton.sceneObject, "Label");
    if (label) label.color = new Color(1, 1, 1, used ? 0.45f : 1f);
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

  float TubeHeight { get { return Level.Capacity * PieceStep + 64f; } }

  // Tubes sit in one or two centred rows; positions are relative to the board's centre, at the
  // board's scale.
  public Vector2 TubeCenter(int index) {
    int rows = (current.tubes.Count + perRow - 1) / perRow;
    int row = index / perRow, column = index % perRow;
    int inRow = Math.Min(perRow, current.tubes.Count - row * perRow);
    float x = (column - (inRow - 1) / 2f) * (TubeWidth + TubeGap);
    float y = ((rows - 1) / 2f - row) * (TubeHeight + RowGap);
    return boardOffset + new Vector2(x, y) * boardScale;
  }

  Vector2 SlotCenter(int tube, int slot) {
    Vector2 c = TubeCenter(tube);
    return new Vector2(c.x, c.y + (-TubeHeight / 2 + 22f + PieceStep / 2 + slot * PieceStep) * boardScale);
  }

  Vector2 Lifted { get { return new Vector2(0, LiftHeight * boardScale); } }

  Vector2 AboveTube(int tube) {
    Vector2 c = TubeCenter(tube);
    return new Vector2(c.x, c.y + (TubeHeight / 2 + LiftHeight * 0.6f) * boardScale);
  }

  void BuildBoard() {
    for (int i = 0; i < current.tubes.Count; ++i) {
      SceneObject tube = tubePrefab.Instantiate(board);
      tube.name = "Tube" + i;
      TubeView view = tube.AddComponent<TubeView>();
      view.index = i;
      view.screen = this;
      tubeObjects.Add(tube);
      var column = new List<SceneObject>();
      for (int s = 0; s < current.tubes[i].Count; ++s) column.Add(MakePiece(current.tubes[i][s]));
      pieceObjects.Add(column);
    }
    PlaceBoard();
  }

  // Every tube and piece where the board's scale puts it (the selected run lifted).
  void PlaceBoard() {
    FitBoard();
    int run = selected >= 0 ? current.TopRun(selected) : 0;
    for (int i = 0; i < tubeObjects.Count; ++i) {
      SceneObject tube = tubeObjects[i];
      Tweens.KillTarget(tube, false);
      Tweens.KillTarget(tube.layoutNode, false);
      tube.localScale = Vector3.one;
      tube.layoutNode.sizeDelta = new Vector2(TubeWidth, TubeHeight) * boardScale;
      tube.layoutNode.anchoredPosition = TubeCenter(i);
      var column = pieceObjects[i];
      for (int slot = 0; slot < column.Count; ++slot) {
        LayoutNode node = column[slot].layoutNode;
        Tweens.KillTarget(node, false);
        column[slot].localScale = Vector3.one;
        node.sizeDelta = new Vector2(PieceSize, PieceSize) * boardScale;
        bool lifted = i == selected && slot >= column.Count - run;
        node.anchoredPosition = SlotCenter(i, slot) + (lifted ? Lifted : Vector2.zero);
      }
    }
    if (BoardLaidOut != null) BoardLaidOut();
  }

  /// <summary>Raised when the board was laid out again (its tubes moved).</summary>
  public event Action BoardLaidOut;

  /// <summary>The board's scale (1: full size).</summary>
  public float BoardScale { get { return boardScale; } }

  SceneObject MakePiece(int colour) {
    SceneObject piece = piecePrefab.Instantiate(board);
    piece.GetComponent<Image>().color = Palette[colour % Palette.Length];
    return piece;
  }

  // ---- play ----

  public void OnTubeTapped(int index) {
    if (busy) {
      AfterPour(() => OnTubeTapped(index));
      return;
    }
    if (winPanel.activeSelf) return;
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
    GameEvents.RaisePoured(from, index);
    StartRoutine(PourRoutine(from, index, amount));
  }

  List<SceneObject> TopPieces(int tube, int count) {
    var column = pieceObjects[tube];
    return column.GetRange(column.Count - count, count);
  }

  void Select(int tube) {
    selected = tube;
    GameEvents.RaiseSelectionChanged(tube);
    int run = current.TopRun(tube);
    var column = pieceObjects[tube];
    for (int slot = 0; slot < column.Count; ++slot) {
      column[slot].localScale = Vector3.one;
      column[slot].layoutNode.anchoredPosition = SlotCenter(tube, slot);
    }
    List<SceneObject> top = TopPieces(tube, run);
    for (int i = 0; i < top.Count; ++i) {
      int slot = pieceObjects[tube].Count - run + i;
      Tweens.AnchorTo(top[i].layoutNode, SlotCenter(tube, slot) + Lifted, 0.12f).SetEase(Ease.OutQuad);
    }
  }

  void Deselect() {
    if (selected < 0) return;
    int tube = selected;
    selected = -1;
    GameEvents.RaiseSelectionChanged(-1);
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
      if (node) node.anchoredPosition = home + new Vector2((float)Math.Sin(t * Math.PI * 6) * 12f * boardScale * (1 - t), 0);
    }).SetTarget(node);
  }

  // The top run flies over to the other tube one piece after another.
  IEnumerator PourRoutine(int from, int to, int amount) {
    busy = true;
    selected = -1;
    GameEvents.RaiseSelectionChanged(-1);
    List<SceneObject> flying = TopPieces(from, amount);
    flying.Reverse();  // the topmost piece leaves first and lands lowest
    int landed = pieceObjects[to].Count;
    for (int i = 0; i < flying.Count; ++i) {
      SceneObject piece = flying[i];
      piece.localScale = Vector3.one;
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
    PlaceBoard();  // whatever the intro or a new layout left undone while the pieces flew
    // A solved level's panel covers the board and the buttons: taps made during the last pour are dropped.
    if (current.IsSolved()) {
      tapsDuringPour.Clear();
      Win();
    } else {
      ArmHint();
      RunTapsMadeDuringPour();
    }
  }

  void Win() {
    StopClock();
    seconds = ElapsedSeconds();
    clock.text = FormatClock(seconds);  // the header shows the time the panel gives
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

  // Paused spans are measured on the frame clock (they need no more than it gives), the level on
  // the network clock.
  int ElapsedSeconds() {
    float paused = pausedSeconds + (pauseReasons > 0 ? Time.unscaledTime - pausedSince : 0);
    return (int)Math.Max(0, TimeManager.timestamp - levelStartStamp - (long)Math.Round(paused));
  }

  /// <summary>Stops the level clock and the hint's timer until as many ResumeClock calls (an ad,
  /// the level picker, a pause): a hint is for a player stuck on the board, not for one away from it.</summary>
  public void PauseClock() {
    if (pauseReasons++ > 0) return;
    pausedSince = Time.unscaledTime;
    CancelHint();
  }

  public void ResumeClock() {
    if (pauseReasons == 0) return;
    if (--pauseReasons > 0) return;
    pausedSeconds += Time.unscaledTime - pausedSince;
    // The hint's wait starts afresh once the board is back in front of the player.
    if (current != null && !current.IsSolved()) ArmHint();
  }

  static string FormatClock(int s) { return (s / 60) + ":" + (s % 60).ToString("00"); }

  void UpdateCounters() {
    clock.text = FormatClock(seconds);
    moves.text = "Moves " + moveCount;
  }

  void ArmHint() {
    CancelHint();
    if (pauseReasons > 0) return;  // ResumeClock arms it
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
    Log.Info("Sort puzzle: hint shown");
  }
}
