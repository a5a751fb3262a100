using System;
using System.Threading;

// The script domain's synchronization context: what `await`, Task.Yield and async void hand to
// it runs on the frame thread, from the frame loop's queue, at the start of the next frame. A
// failure there (an async void method that throws) is logged with its stack and the frame goes on.
sealed class FrameContext : SynchronizationContext {
  internal sealed class Work {
    readonly SendOrPostCallback callback;
    readonly object state;
    readonly ManualResetEventSlim done;
    internal Exception failure;
    internal Work(SendOrPostCallback callback, object state, ManualResetEventSlim done) {
      this.callback = callback;
      this.state = state;
      this.done = done;
    }
    internal void Run() {
      if (done == null) {
        callback(state);
        return;
      }
      try {
        callback(state);
      } catch (Exception e) {
        failure = e;
      } finally {
        done.Set();
      }
    }
  }

  static readonly FrameContext instance = new FrameContext();
  [ThreadStatic] static bool onFrameThread;

  internal static bool OnFrameThread { get { return onFrameThread; } }

  internal static void Install() {
    onFrameThread = true;
    SetSynchronizationContext(instance);
  }

  internal static void PostWork(SendOrPostCallback callback, object state) {
    if (callback == null) throw new ArgumentNullException("callback");
    HostBridge.PostToFrame(new Work(callback, state, null));
  }

  public override void Post(SendOrPostCallback d, object state) { PostWork(d, state); }

  // From the frame thread at once; from another thread through the queue, waiting for it (a frame
  // thread that waits for that thread in turn would never get there, as with any such context).
  public override void Send(SendOrPostCallback d, object state) {
    if (d == null) throw new ArgumentNullException("d");
    if (onFrameThread) {
      d(state);
      return;
    }
    using (var done = new ManualResetEventSlim(false)) {
      var work = new Work(d, state, done);
      HostBridge.PostToFrame(work);
      done.Wait();
      if (work.failure != null) System.Runtime.ExceptionServices.ExceptionDispatchInfo.Capture(work.failure).Throw();
    }
  }

  public override SynchronizationContext CreateCopy() { return this; }
}

public static partial class CoroutineManager {
  /// <summary>A task that completes once this many seconds of game time have passed: it follows
  /// the time scale (at 0 it waits until the scale rises again), unlike Task.Delay, which waits in
  /// real time. Awaited on the frame thread, the code goes on there. Call it on the frame thread.</summary>
  /// <param name="seconds">Seconds of game time; zero or less completes on the next frame.</param>
  /// <returns>The task to await.</returns>
  public static System.Threading.Tasks.Task WaitGameSeconds(float seconds) {
    var done = new System.Threading.Tasks.TaskCompletionSource<bool>();
    AddCoroutine(WaitThen(new Wait(seconds), done));
    return done.Task;
  }

  /// <summary>A task that completes once this many seconds of real time have passed, whatever the
  /// time scale (a wait that runs on while the game is stopped at a time scale of 0). Awaited on
  /// the frame thread, the code goes on there, on the first frame after the time. Call it on the
  /// frame thread.</summary>
  /// <param name="seconds">Seconds of real time.</param>
  /// <returns>The task to await.</returns>
  public static System.Threading.Tasks.Task WaitRealSeconds(float seconds) {
    var done = new System.Threading.Tasks.TaskCompletionSource<bool>();
    AddCoroutine(WaitRealThen(Time.unscaledTime + seconds, done));
    return done.Task;
  }

  static System.Collections.IEnumerator WaitThen(Wait wait, System.Threading.Tasks.TaskCompletionSource<bool> done) {
    try {
      yield return wait;
    } finally {
      done.TrySetResult(true);
    }
  }

  static System.Collections.IEnumerator WaitRealThen(float until, System.Threading.Tasks.TaskCompletionSource<bool> done) {
    try {
      yield return null;
      while (Time.unscaledTime < until) yield return null;
    } finally {
      done.TrySetResult(true);
    }
  }

  /// <summary>Calls the callback once, on the next frame. Any thread may call it: from another
  /// thread the callback still runs on the frame thread, at the start of the next frame.</summary>
  /// <param name="callback">The call; null fails with an ArgumentNullException.</param>
  public static void CallLater(Action callback) {
    if (callback == null) throw new ArgumentNullException("callback", "the callback is null");
    if (FrameContext.OnFrameThread)
      CallLaterOnFrame(callback);
    else
      FrameContext.PostWork(state => ((Action)state)(), callback);
  }
}
