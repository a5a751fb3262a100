using System;

/// <summary>A parameterless host event: scripts add and remove their own listeners. Two listeners
/// are the same when they are the same method of the same object.</summary>
public sealed class HostEvent {
  readonly Action<Action> add, remove;
  // An ad manager's event, by its number in AdEvents.
  internal HostEvent(int id) : this(listener => AdEvents.AddListener(id, listener), listener => AdEvents.RemoveListener(id, listener)) {}
  internal HostEvent(Action<Action> add, Action<Action> remove) {
    this.add = add;
    this.remove = remove;
  }

  /// <summary>Calls the listener each time the event is raised.</summary>
  /// <param name="listener">The method called.</param>
  public void AddListener(Action listener) { add(listener); }

  /// <summary>Removes the listener: every listener equal to it is no longer called.</summary>
  /// <param name="listener">The method no longer called.</param>
  public void RemoveListener(Action listener) { remove(listener); }
}

public static partial class RewardedAdManager {
  /// <summary>Raised when a rewarded ad opens full-screen.</summary>
  public static readonly HostEvent onShowEvent = new HostEvent(0);
  /// <summary>Raised when a rewarded ad closes after being shown.</summary>
  public static readonly HostEvent onCloseEvent = new HostEvent(1);
}

public static partial class InterstitialAdManager {
  /// <summary>Raised when an interstitial opens full-screen.</summary>
  public static readonly HostEvent onShowEvent = new HostEvent(2);
  /// <summary>Raised when an interstitial closes after being shown.</summary>
  public static readonly HostEvent onCloseEvent = new HostEvent(3);
}

public static partial class BannerAdManager {
  /// <summary>Raised each time the banner shows a newly loaded ad.</summary>
  public static readonly HostEvent onShowEvent = new HostEvent(4);
  /// <summary>Raised when the page a click on the banner opened closes.</summary>
  public static readonly HostEvent onCloseEvent = new HostEvent(5);
}
