/// <summary>The back key: a phone's back key or gesture, Escape on a desktop. The host hands every
/// press to the game, which decides what going back means (closing its topmost panel, say).</summary>
public static partial class BackKey {
  /// <summary>Raised on every press of the back key, on the frame thread.</summary>
  public static readonly HostEvent onPressed = new HostEvent(AddPressedListener, RemovePressedListener);
}
