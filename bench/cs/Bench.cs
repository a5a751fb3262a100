// Loops the script benchmarks time from the host: each runs a call n times inside the script.
using System;
using System.Runtime.CompilerServices;

public static class BenchCalls {
  [MethodImpl(MethodImplOptions.InternalCall)] static extern void RawTake(float a, int b, Vector3 v);
  [MethodImpl(MethodImplOptions.InternalCall)] static extern void WrappedTake(float a, int b, Vector3 v);
  [MethodImpl(MethodImplOptions.InternalCall)] static extern void FastTake(float a, int b, Vector3 v);
  [MethodImpl(MethodImplOptions.InternalCall)] static extern void FastText(string s);
  [MethodImpl(MethodImplOptions.InternalCall)] static extern float RawScale(float a);
  [MethodImpl(MethodImplOptions.InternalCall)] static extern float FastScale(float a);

  public static void LoopRaw(int n) { Vector3 v = new Vector3(1, 2, 3); for (int i = 0; i < n; i++) RawTake(0.5f, i, v); }
  public static void LoopWrapped(int n) { Vector3 v = new Vector3(1, 2, 3); for (int i = 0; i < n; i++) WrappedTake(0.5f, i, v); }
  public static void LoopFast(int n) { Vector3 v = new Vector3(1, 2, 3); for (int i = 0; i < n; i++) FastTake(0.5f, i, v); }
  public static void LoopRawScale(int n) { float f = 0; for (int i = 0; i < n; i++) f += RawScale(f); sum = f; }
  public static void LoopFastScale(int n) { float f = 0; for (int i = 0; i < n; i++) f += FastScale(f); sum = f; }
  public static void LoopText(int n) { string s = "level-12 score"; for (int i = 0; i < n; i++) FastText(s); }

  static float sum;
  public static Action<float> Setter() { return f => sum += f; }

  // One await round trip: the frames from `await Task.Yield()` to its continuation.
  public static volatile int framesWaited = -1;
  public static async void YieldOnce() {
    framesWaited = -1;
    int before = Time.frameCount;
    await System.Threading.Tasks.Task.Yield();
    framesWaited = Time.frameCount - before;
  }
  public static int FramesWaited() { return framesWaited; }
}

public static class MainManager {
  public static void Init() {}
}
