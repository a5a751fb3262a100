using System;

/// <summary>The game's ads, attached through GameEvents and the screen's buttons so the puzzle
/// itself knows nothing of them: a banner at the bottom, an interstitial between levels, a rewarded
/// ad that gives an extra empty tube, and an app-open ad when the app comes back from a pause.</summary>
public static class GameAds {
  public static void Attach(GameScreen game) {
    // Every way through the consent flow starts the ads SDK; the managers load their pools then.
    MobAdsManager.StartConsentRequest();
    BannerAdManager.Show(true);
    // A level is not timed, and its hint waits, while a full-screen ad covers it.
    RewardedAdManager.onShowEvent.AddListener(game.PauseClock);
    RewardedAdManager.onCloseEvent.AddListener(game.ResumeClock);
    InterstitialAdManager.onShowEvent.AddListener(game.PauseClock);
    InterstitialAdManager.onCloseEvent.AddListener(game.ResumeClock);

    GameEvents.NextLevelRequested += level =>
        InterstitialAdManager.Play(result => Log.Info("Sort puzzle: interstitial before level " + level + ": " + result));

    Button extraTube = TransformUtils.FindComponent<Button>(game.sceneObject, "ExtraTubeButton");
    // A tap made during a pour asks for the ad once the pour has ended.
    extraTube.AddClickListener(() => game.AfterPour(() => PlayForExtraTube(game)));

    CoroutineManager.AddApplicationPauseHandler(OnPause);
  }

  static void PlayForExtraTube(GameScreen game) {
    if (!game.CanAddEmptyTube) return;
    RewardedAdManager.Play(result => {
      Log.Info("Sort puzzle: rewarded ad: " + result);
      // Only a watched-through ad earns the tube; closing it early or no ad at hand gives nothing.
      if (result == RewardedAdResult.FINISHED) game.AddEmptyTube();
    });
  }

  // The handler is told true when the app goes to the background and false when it is back.
  static void OnPause(object paused) {
    if (paused is bool && !(bool)paused) AppOpenAdManager.Show();
  }
}
