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
  /// <summary>Calls the callback once, on the next frame. Any thread may call it: from another
  /// thread the callback still runs on the frame thread, at the start of the next frame.</summary>
  public static void CallLater(Action callback) {
    if (callback == null) throw new ArgumentNullException("callback", "the callback is null");
    if (FrameContext.OnFrameThread)
      CallLaterOnFrame(callback);
    else
      FrameContext.PostWork(state => ((Action)state)(), callback);
  }
}
