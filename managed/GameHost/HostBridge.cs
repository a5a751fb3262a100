using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;

// What the host calls in the script domain to look at delegates, enumerators and types, and to run
// the frame context's work. Not for scripts.
static partial class HostBridge {
  // The numbers of the delegate targets the host holds callbacks of. An entry lives while the host
  // holds a delegate with that target (every DelegateIdentity is one hold, ReleaseIdentities gives
  // holds back), so the table is as large as what the host holds, not as what it ever held.
  sealed class Held {
    internal long id;
    internal int holds;
    internal object target;
  }
  sealed class ByReference : IEqualityComparer<object> {
    public new bool Equals(object a, object b) { return ReferenceEquals(a, b); }
    public int GetHashCode(object o) { return RuntimeHelpers.GetHashCode(o); }
  }
  static readonly Dictionary<object, Held> heldByTarget = new Dictionary<object, Held>(new ByReference());
  static readonly Dictionary<long, Held> heldById = new Dictionary<long, Held>();
  static long nextId;

  // A delegate's identity: a stable number for its target (0 for a static method) and its method.
  static void DelegateIdentity(Delegate d, out long target, out long method) {
    object t = d.Target;
    if (t == null) {
      target = 0;
    } else {
      Held held;
      if (!heldByTarget.TryGetValue(t, out held)) {
        held = new Held { id = ++nextId, target = t };
        heldByTarget.Add(t, held);
        heldById.Add(held.id, held);
      }
      held.holds++;
      target = held.id;
    }
    method = d.Method.MethodHandle.Value.ToInt64();
  }

  // The host let go of delegates with these target numbers, one hold each.
  static void ReleaseIdentities(long[] ids) {
    foreach (long id in ids) {
      Held held;
      if (!heldById.TryGetValue(id, out held) || --held.holds > 0) continue;
      heldById.Remove(id);
      heldByTarget.Remove(held.target);
    }
  }

  // One step of a routine: 1 and its current element when it yielded, 0 when it ended.
  static int Step(IEnumerator e, out object current) {
    if (e.MoveNext()) {
      current = e.Current;
      return 1;
    }
    current = null;
    return 0;
  }

  static void Dispose(IEnumerator e) {
    IDisposable d = e as IDisposable;
    if (d != null) d.Dispose();
  }

  // "name/genericArity" of every public method of a type, one per line.
  static string PublicMethods(Type t) {
    var text = new System.Text.StringBuilder();
    foreach (MethodInfo m in t.GetMethods(BindingFlags.Public | BindingFlags.Instance | BindingFlags.Static))
      text.Append(m.Name).Append('/').Append(m.IsGenericMethodDefinition ? m.GetGenericArguments().Length : 0).Append('\n');
    return text.ToString();
  }

  // Once, on the frame thread, before the game's startup function runs.
  static void InstallFrameContext() {
    FrameContext.Install();
    // A failure that ends a thread is logged by the host with its stack; with a handler here the
    // runtime leaves out its own raw report of it on the standard error.
    AppDomain.CurrentDomain.UnhandledException += (sender, e) => { };
    // A faulted task that nobody awaited: logged when the collector finds it; it ends nothing.
    System.Threading.Tasks.TaskScheduler.UnobservedTaskException += (sender, e) => {
      e.SetObserved();
      Exception failure = e.Exception.InnerExceptions.Count == 1 ? e.Exception.InnerException : e.Exception;
      ReportUnobservedTask(failure);
    };
  }

  static void RunPosted(object work) { ((FrameContext.Work)work).Run(); }

  static bool DelegatesEqual(Delegate a, Delegate b) { return a.Equals(b); }
}
