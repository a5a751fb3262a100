// What a game script does with the ad managers; each step reports through the log.
using System;

public static class AdsScript {
  static void Shown() { Log.Info("script saw the ad open"); }
  static void Closed() { Log.Info("script saw the ad close"); }

  public static void PlayRewarded() {
    RewardedAdManager.onShowEvent.AddListener(Shown);
    RewardedAdManager.onCloseEvent.AddListener(Closed);
    RewardedAdManager.Play(r => Log.Info("script result " + r));
    Log.Info("script playing " + RewardedAdManager.isPlaying);
  }

  public static void PlayAgainWithoutListeners() {
    RewardedAdManager.onShowEvent.RemoveListener(Shown);
    RewardedAdManager.onCloseEvent.RemoveListener(Closed);
    RewardedAdManager.Play(r => Log.Info("script second rewarded " + r));
  }

  public static void Banner() {
    BannerAdManager.Show(true);
    AppOpenAdManager.preventTimes = -2;
    Log.Info("script privacy " + MobAdsManager.IsShowPrivacyOptions() + " " + MobAdsManager.PrivacyOptionsRequirementStatus);
    MobAdsManager.ShowPrivacyOptionsForm(() => Log.Info("script privacy form done"));
    AppOpenAdManager.Show();
  }

  public static void BannerSize() { Log.Info("script banner " + (BannerAdManager.bannerAdWidth > 0) + " " + AppOpenAdManager.preventTimes); }
}
