// A game built with symbols (mcs -debug) whose startup function fails two calls deep: stacks of
// its failures name this file and the line of the throw (line 13).
using System;
using System.Runtime.CompilerServices;

public static class MainManager {
  public static void Init() { Level.Load(); }
}

static class Level {
  [MethodImpl(MethodImplOptions.NoInlining)]
  public static void Load() {
    throw new InvalidOperationException("the level file is broken");
  }
}
