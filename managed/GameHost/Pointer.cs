using System;

/// <summary>One pointer event (a copy of the host's event data).</summary>
public sealed class PointerEventData {
  /// <summary>Screen point, y up.</summary>
  public Vector2 position;
  /// <summary>Movement since the last event.</summary>
  public Vector2 delta;
  /// <summary>Where the pointer went down.</summary>
  public Vector2 pressPosition;
  /// <summary>Wheel steps: x to the right, y away from the player.</summary>
  public Vector2 scrollDelta;
  /// <summary>0 left, 1 right, 2 middle.</summary>
  public int button;
  public int clickCount;
  /// <summary>The object that took the down.</summary>
  public SceneObject pointerPress;
}

/// <summary>A script component implementing this receives pointer-down events on its object.</summary>
public interface IPointerDownHandler { void OnPointerDown(PointerEventData data); }
/// <summary>Pointer-up events.</summary>
public interface IPointerUpHandler { void OnPointerUp(PointerEventData data); }
/// <summary>Clicks (down and up over the same object).</summary>
public interface IPointerClickHandler { void OnPointerClick(PointerEventData data); }
/// <summary>The start of a drag.</summary>
public interface IBeginDragHandler { void OnBeginDrag(PointerEventData data); }
/// <summary>Each drag movement.</summary>
public interface IDragHandler { void OnDrag(PointerEventData data); }
/// <summary>The end of a drag.</summary>
public interface IEndDragHandler { void OnEndDrag(PointerEventData data); }
/// <summary>Scroll-wheel events.</summary>
public interface IScrollHandler { void OnScroll(PointerEventData data); }
