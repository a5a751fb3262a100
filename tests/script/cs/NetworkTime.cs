// Reads the network clock through the host API.
public static class NetworkTimeCases {
  public static void Read() { Log.Info("timestamp " + TimeManager.timestamp + " enabled " + TimeManager.enabled); }
}
