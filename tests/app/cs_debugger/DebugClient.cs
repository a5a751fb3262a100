// A script debugger client for the tests: attaches to a game's debugger agent, stops at a line,
// reads a local variable there, steps over one line and lets the game go on. Every step prints a
// line the test reads; any failure prints "failed: ..." and exits with status 1.
//
//   mono DebugClient.exe PORT FILE LINE LOCAL
//     PORT   the agent's port on 127.0.0.1
//     FILE   the source file as the symbols name it, or its end ("scripts/MainManager.cs")
//     LINE   the line to stop at; LOCAL the local variable to read there
using System;
using System.Collections.Generic;
using System.Net;
using System.Threading;
using Mono.Debugger.Soft;

static class DebugClient {
  static readonly TimeSpan Limit = TimeSpan.FromSeconds(120);

  static void Say(string line) {
    Console.WriteLine(line);
    Console.Out.Flush();
  }

  static int Main(string[] args) {
    if (args.Length != 4) {
      Say("usage: DebugClient PORT FILE LINE LOCAL");
      return 2;
    }
    // A client that waits for an event that never comes ends anyway.
    var limit = new Timer(_ => { Say("failed: nothing happened for " + Limit.TotalSeconds + " s"); Environment.Exit(1); }, null, Limit, Timeout.InfiniteTimeSpan);
    try {
      Run(int.Parse(args[0]), args[1], int.Parse(args[2]), args[3]);
      limit.Dispose();
      return 0;
    } catch (Exception e) {
      Say("failed: " + e);
      return 1;
    }
  }

  // The agent starts listening with the runtime, a moment after the game process starts.
  static VirtualMachine Attach(int port) {
    for (;;) {
      try {
        return VirtualMachineManager.Connect(new IPEndPoint(IPAddress.Loopback, port));
      } catch (Exception) {
        Thread.Sleep(100);
      }
    }
  }

  static T Next<T>(VirtualMachine vm) where T : Event {
    for (;;) {
      EventSet set = vm.GetNextEventSet();
      foreach (Event e in set.Events) {
        if (e is T) return (T)e;
        if (e is VMDeathEvent || e is VMDisconnectEvent) throw new Exception("the game ended");
      }
      if (set.SuspendPolicy != SuspendPolicy.None) vm.Resume();
    }
  }

  static void Resume(VirtualMachine vm) {
    try {
      vm.Resume();
    } catch (InvalidOperationException) {
      // It was not suspended.
    }
  }

  // The game's assembly may still be downloading when the client attaches.
  static TypeMirror WaitForType(VirtualMachine vm, string name) {
    for (;;) {
      IList<TypeMirror> types = vm.GetTypes(name, false);
      if (types.Count > 0) return types[0];
      Thread.Sleep(100);
    }
  }

  static Location FindLine(TypeMirror type, string file, int line) {
    foreach (MethodMirror method in type.GetMethods())
      foreach (Location location in method.Locations)
        if (location.LineNumber == line && location.SourceFile.Replace('\\', '/').EndsWith(file)) return location;
    throw new Exception("no code at " + file + ":" + line);
  }

  static string Where(ThreadMirror thread) {
    Location at = thread.GetFrames()[0].Location;
    return at.SourceFile + ":" + at.LineNumber;
  }

  static void Run(int port, string file, int line, string local) {
    VirtualMachine vm = Attach(port);
    Say("attached to " + vm.Version.VMVersion);
    Next<VMStartEvent>(vm);
    Resume(vm);

    TypeMirror type = WaitForType(vm, "MainManager");
    BreakpointEventRequest breakpoint = vm.CreateBreakpointRequest(FindLine(type, file, line));
    breakpoint.Enable();
    Say("breakpoint at " + file + ":" + line);

    BreakpointEvent hit = Next<BreakpointEvent>(vm);
    Say("stopped at " + Where(hit.Thread));
    StackFrame frame = hit.Thread.GetFrames()[0];
    LocalVariable variable = frame.Method.GetLocal(local);
    if (variable == null) throw new Exception("no local " + local + " in " + frame.Method.FullName);
    Value value = frame.GetValue(variable);
    Say("local " + local + " = " + (value is PrimitiveValue ? ((PrimitiveValue)value).Value : value));
    breakpoint.Disable();

    StepEventRequest step = vm.CreateStepRequest(hit.Thread);
    step.Size = StepSize.Line;
    step.Depth = StepDepth.Over;
    step.Enable();
    vm.Resume();
    StepEvent stepped = Next<StepEvent>(vm);
    Say("stepped to " + Where(stepped.Thread));
    step.Disable();

    vm.Resume();
    Say("continued");
    vm.Detach();
  }
}
