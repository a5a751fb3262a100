// A script that keeps the frame thread for a while without coming back.
using System.Diagnostics;
using System.Runtime.CompilerServices;

public static class Stuck {
  [MethodImpl(MethodImplOptions.NoInlining)]
  public static void SpinFor(int milliseconds) {
    var watch = Stopwatch.StartNew();
    while (watch.ElapsedMilliseconds < milliseconds) {
    }
  }
  public static void SpinForAWhile() { SpinFor(1200); }
}
