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

// Its finalizer runs on the runtime's finalizer thread and compares a host object with null there.
class ComparesInItsFinalizer {
  internal static string seen;
  readonly SceneObject watched;
  internal ComparesInItsFinalizer(SceneObject watched) { this.watched = watched; }
  ~ComparesInItsFinalizer() { seen = (watched == null ? "null" : "live") + "/" + (watched != null ? "live" : "null"); }
}

class ThrowsInItsFinalizer {
  ~ThrowsInItsFinalizer() { throw new InvalidOperationException("finalizer broke"); }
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

  static Thread failedWorker;
  public static void PoolItemThatThrowsOnAThreadItRemembers() {
    ThreadPool.QueueUserWorkItem(_ => {
      failedWorker = Thread.CurrentThread;
      throw new InvalidOperationException("remembered pool item broke");
    });
  }
  public static void TellWhetherTheFailedPoolThreadLives() {
    bool ended = failedWorker.Join(500);
    Log.Info("the failed pool thread " + (ended ? "ended" : "lives on"));
  }

  public static void TaskNobodyAwaits() {
    Task.Run(() => { throw new ArgumentException("nobody awaited me"); });
  }

  [MethodImpl(MethodImplOptions.NoInlining)]
  static void DropOneComparer(SceneObject watched) { new ComparesInItsFinalizer(watched); }

  // A finalizer compares a live and then a destroyed host object with null.
  public static void FinalizerComparesWithNull() {
    SceneObject kept = SceneObject.Create("kept");
    DropOneComparer(kept);
    GC.Collect();
    GC.WaitForPendingFinalizers();
    Log.Info("finalizer saw a live object as " + ComparesInItsFinalizer.seen);
  }

  [MethodImpl(MethodImplOptions.NoInlining)]
  static void DropOneThrower() { new ThrowsInItsFinalizer(); }

  // A finalizer throws; the finalizer thread and the game go on.
  public static void FinalizerThatThrows() {
    DropOneThrower();
    GC.Collect();
    GC.WaitForPendingFinalizers();
    Log.Info("after the finalizers, " + SceneObject.Create("made after the finalizers").name);
  }

  // Two threads log a numbered run of lines each while the frame thread waits.
  public static void LogFromWorkers() {
    Task[] workers = new Task[2];
    for (int w = 0; w < workers.Length; w++) {
      int worker = w;
      workers[w] = Task.Run(() => {
        for (int i = 0; i < 200; i++) Log.Info("worker " + worker + " line " + i);
      });
    }
    Task.WaitAll(workers);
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
