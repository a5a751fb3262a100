using System;
using System.Collections.Generic;

/// <summary>One level: tubes of pieces (colour numbers, bottom first), all of one capacity. The
/// rules live here, apart from any screen: a tap picks up the top run of a tube, a pour moves as
/// much of it as fits onto an empty tube or onto the same colour, and the level is solved when
/// every tube is empty or full of one colour.</summary>
public sealed class Level {
  public const int Capacity = 4;
  public const string ColourLetters = "RBGYOPCK";

  public readonly List<List<int>> tubes = new List<List<int>>();

  public Level Copy() {
    var copy = new Level();
    foreach (var t in tubes) copy.tubes.Add(new List<int>(t));
    return copy;
  }

  /// <summary>Levels from text: one a line, tubes separated by spaces, each bottom piece first
  /// ("RRBB"), "." for an empty tube; "#" starts a comment.</summary>
  public static Level[] ParseAll(string text) {
    var levels = new List<Level>();
    int lineNumber = 0;
    foreach (string raw in text.Split('\n')) {
      ++lineNumber;
      string line = raw;
      int hash = line.IndexOf('#');
      if (hash >= 0) line = line.Substring(0, hash);
      line = line.Trim();
      if (line.Length == 0) continue;
      var level = new Level();
      foreach (string tube in line.Split(new[] { ' ', '\t' }, StringSplitOptions.RemoveEmptyEntries)) {
        var pieces = new List<int>();
        if (tube != ".") {
          foreach (char c in tube) {
            int colour = ColourLetters.IndexOf(c);
            if (colour < 0) throw new FormatException("levels line " + lineNumber + ": unknown colour '" + c + "'");
            pieces.Add(colour);
          }
        }
        if (pieces.Count > Capacity) throw new FormatException("levels line " + lineNumber + ": a tube holds " + Capacity + " pieces");
        level.tubes.Add(pieces);
      }
      levels.Add(level);
    }
    return levels.ToArray();
  }

  /// <summary>How many pieces of one colour lie on top of a tube.</summary>
  public int TopRun(int tube) {
    var t = tubes[tube];
    if (t.Count == 0) return 0;
    int colour = t[t.Count - 1], run = 0;
    for (int i = t.Count - 1; i >= 0 && t[i] == colour; --i) ++run;
    return run;
  }

  /// <summary>How many pieces a pour from one tube to another would move (0: not allowed).</summary>
  public int PourAmount(int from, int to) {
    if (from == to) return 0;
    var a = tubes[from];
    var b = tubes[to];
    if (a.Count == 0 || b.Count >= Capacity) return 0;
    if (b.Count > 0 && b[b.Count - 1] != a[a.Count - 1]) return 0;
    return Math.Min(TopRun(from), Capacity - b.Count);
  }

  public void Pour(int from, int to, int amount) {
    var a = tubes[from];
    var b = tubes[to];
    for (int i = 0; i < amount; ++i) {
      b.Add(a[a.Count - 1]);
      a.RemoveAt(a.Count - 1);
    }
  }

  public bool IsSolved() {
    foreach (var t in tubes) {
      if (t.Count == 0) continue;
      if (t.Count != Capacity) return false;
      foreach (int c in t)
        if (c != t[0]) return false;
    }
    return true;
  }
}
