// Script code off the frame thread: await coming back, failures of async methods and threads,
// and host calls from other threads.
using System;
using System.Runtime.CompilerServices;
using System.Threading;
using System.Threading.Tasks;

// Its constructor runs inside the host's AddComponent, which hands the failure back to the caller.
public class ConstructionBreaker : ScriptComponent {
  public ConstructionBreaker() { BreakInConstructor(); }
  [MethodImpl(MethodImplOptions.NoInlining)]
  static void BreakInConstructor() { throw new FormatException("construction broke"); }
}

public static class Threads {
  static int frameThread;
  static string fastFailure;

  static string Where() { return Thread.CurrentThread.ManagedThreadId == frameThread ? "frame thread" : "another thread"; }

  // Each logs where its continuation ran and how many frames later.
  public static async void AwaitPoolWork() {
    frameThread = Thread.CurrentThread.ManagedThreadId;
    int answer = await Task.Run(() => 42);
    SceneObject made = SceneObject.Create("made after await");
    Log.Info("after Task.Run " + answer + " on the " + Where() + ", made " + made.name);
  }

  public static async void AwaitYield() {
    frameThread = Thread.CurrentThread.ManagedThreadId;
    int before = Time.frameCount;
    await Task.Yield();
    Log.Info("after Task.Yield on the " + Where() + ", " + (Time.frameCount - before) + " frame(s) later");
  }

  public static async void ThrowAfterAwait() {
    await Task.Yield();
    BreakAfterAwait();
  }
  [MethodImpl(MethodImplOptions.NoInlining)]
  static void BreakAfterAwait() { throw new InvalidOperationException("async void broke"); }

  public static void HostCallFromTaskRun() {
    frameThread = Thread.CurrentThread.ManagedThreadId;
    Exception failure = null;
    Task.Run(() => {
      try {
        SceneObject.Create("made on a pool thread");
      } catch (Exception e) {
        failure = e;
      }
      try {
        fastFailure = Time.frameCount >= 0 ? "no failure" : "";  // a fast call, bound without the runtime's wrapper
      } catch (InvalidOperationException e) {
        fastFailure = e.GetType().FullName;
      }
      CoroutineManager.CallLater(() => Log.Info("CallLater from Task.Run ran on the " + Where()));
    }).Wait();
    Log.Info("from Task.Run: " + (failure == null ? "no failure" : failure.GetType().FullName + ": " + failure.Message));
    Log.Info("fast call from Task.Run: " + fastFailure);
  }

  public static void ThreadThatThrows() {
    var thread = new Thread(() => { throw new InvalidOperationException("plain thread broke"); });
    thread.Start();
    thread.Join();
    Log.Info("the thread ended, the frame thread goes on");
  }

  public static void PoolItemThatThrows() {
    ThreadPool.QueueUserWorkItem(_ => { throw new InvalidOperationException("pool item broke"); });
  }

  public static void TaskNobodyAwaits() {
    Task.Run(() => { throw new ArgumentException("nobody awaited me"); });
  }

  public static void CatchThroughHostCall() {
    try {
      SceneObject.Create("construction breaker").AddComponent<ConstructionBreaker>();
      Log.Info("no exception");
    } catch (Exception e) {
      Log.Info("caught " + e.GetType().FullName + ": " + e.Message + (e.StackTrace.Contains("ConstructionBreaker.BreakInConstructor") ? " with its stack" : " without its stack:\n" + e.StackTrace));
    }
  }
}
