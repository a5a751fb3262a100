#pragma once
// The ad-unit identifiers of this build. Their values are build configuration (the GAMEHOST_*_AD_ID
// cache variables of src/CMakeLists.txt), checked at compile time for the network's form:
// "ca-app-pub-", a 16-digit publisher number, "/", a 10-digit unit number.
class MainDefine {
 public:
  static const char* const admobRewardedAdId;
  static const char* const admobInterstitialAdId;
  static const char* const admobBannerAdId;
  static const char* const admobAppOpenAdId;

  // Whether a text has the form of an ad-unit identifier.
  static constexpr bool IsAdUnitId(const char* id) {
    const char prefix[] = "ca-app-pub-";
    int i = 0;
    for (; prefix[i]; ++i)
      if (id[i] != prefix[i]) return false;
    for (int n = 0; n < 16; ++n, ++i)
      if (id[i] < '0' || id[i] > '9') return false;
    if (id[i++] != '/') return false;
    for (int n = 0; n < 10; ++n, ++i)
      if (id[i] < '0' || id[i] > '9') return false;
    return id[i] == '\0';
  }
};
