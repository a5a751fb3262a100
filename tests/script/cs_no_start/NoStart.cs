// A game assembly without the startup function: its MainManager has no static Init.
public class MainManager {
  public void Init() { Log.Info("an instance Init ran"); }
}
