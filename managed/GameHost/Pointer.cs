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
  /// <summary>How many clicks in a row this one is (2 for a double click).</summary>
  public int clickCount;
  /// <summary>The object that took the down.</summary>
  public SceneObject pointerPress;
  /// <summary>An event with every field zero or null; the host fills in the ones it sends.</summary>
  public PointerEventData() {}
}

/// <summary>A script component implementing this receives pointer-down events on its object.</summary>
public interface IPointerDownHandler {
  /// <summary>A pointer went down on the object.</summary>
  /// <param name="data">The event.</param>
  void OnPointerDown(PointerEventData data);
}
/// <summary>A script component implementing this receives pointer-up events on its object.</summary>
public interface IPointerUpHandler {
  /// <summary>The pointer that went down on the object went up.</summary>
  /// <param name="data">The event.</param>
  void OnPointerUp(PointerEventData data);
}
/// <summary>A script component implementing this receives clicks (down and up over the same object).</summary>
public interface IPointerClickHandler {
  /// <summary>The object was clicked.</summary>
  /// <param name="data">The event.</param>
  void OnPointerClick(PointerEventData data);
}
/// <summary>A script component implementing this learns when a drag on its object starts.</summary>
public interface IBeginDragHandler {
  /// <summary>A drag started on the object.</summary>
  /// <param name="data">The event.</param>
  void OnBeginDrag(PointerEventData data);
}
/// <summary>A script component implementing this receives each drag movement on its object.</summary>
public interface IDragHandler {
  /// <summary>The drag moved.</summary>
  /// <param name="data">The event.</param>
  void OnDrag(PointerEventData data);
}
/// <summary>A script component implementing this learns when a drag on its object ends.</summary>
public interface IEndDragHandler {
  /// <summary>The drag ended.</summary>
  /// <param name="data">The event.</param>
  void OnEndDrag(PointerEventData data);
}
/// <summary>A script component implementing this receives scroll-wheel events on its object.</summary>
public interface IScrollHandler {
  /// <summary>The wheel turned over the object.</summary>
  /// <param name="data">The event.</param>
  void OnScroll(PointerEventData data);
}
