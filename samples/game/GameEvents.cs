using System;

/// <summary>What the rest of the game (ads, vibration, review prompt, tutorial) listens to, so
/// those features attach without touching the puzzle itself.</summary>
public static class GameEvents {
  /// <summary>A level started: its number (1 = first).</summary>
  public static event Action<int> LevelStarted;
  /// <summary>A level was solved: its number, the moves and the seconds it took.</summary>
  public static event Action<int, int, int> LevelWon;
  /// <summary>A pour that the rules refuse.</summary>
  public static event Action WrongMove;
  /// <summary>A pour that the rules let through, as its pieces start to fly: from and to which tube.</summary>
  public static event Action<int, int> Poured;
  /// <summary>The tube whose top pieces are lifted, or -1 when none is.</summary>
  public static event Action<int> SelectionChanged;
  /// <summary>The player asked for the next level (the place for an interstitial ad).</summary>
  public static event Action<int> NextLevelRequested;

  internal static void RaiseLevelStarted(int level) { if (LevelStarted != null) LevelStarted(level); }
  internal static void RaiseLevelWon(int level, int moves, int seconds) { if (LevelWon != null) LevelWon(level, moves, seconds); }
  internal static void RaiseWrongMove() { if (WrongMove != null) WrongMove(); }
  internal static void RaisePoured(int from, int to) { if (Poured != null) Poured(from, to); }
  internal static void RaiseSelectionChanged(int tube) { if (SelectionChanged != null) SelectionChanged(tube); }
  internal static void RaiseNextLevelRequested(int level) { if (NextLevelRequested != null) NextLevelRequested(level); }
}
