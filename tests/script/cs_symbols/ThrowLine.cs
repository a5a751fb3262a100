// Small enough for the JIT to inline into its caller: it throws at line 4.
public static class ThrowLine {
  public static void Throw() {
    throw new System.FormatException("thrown at line 4");
  }
  public static void Caller() { Throw(); }
}
