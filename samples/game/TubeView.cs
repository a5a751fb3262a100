using System;

/// <summary>A tube on the board: forwards taps to the game screen.</summary>
public sealed class TubeView : ScriptComponent, IPointerClickHandler {
  public int index;
  public GameScreen screen;

  public void OnPointerClick(PointerEventData data) {
    if (screen != null) screen.OnTubeTapped(index);
  }
}
