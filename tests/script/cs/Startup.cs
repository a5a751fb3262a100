// Start-up functions of the script tests: each logs a line the tests look for.
using System;

public static class MainManager {
  public static void Init() { Log.Info("MainManager.Init ran"); }
  public static void Init(int level) { Log.Info("MainManager.Init(int) ran"); }
}

namespace Game.Deep {
  public static class Boot {
    public static void Start() { Log.Info("Game.Deep.Boot.Start ran"); }
  }
}

public static class WithParameters {
  public static void Init(int level) { Log.Info("WithParameters.Init ran"); }
}

public static class Failing {
  public static void Init() { throw new InvalidOperationException("the game's start-up broke"); }
}

public class Instance {
  public void Init() { Log.Info("an instance method ran"); }
}
