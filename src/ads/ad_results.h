#pragma once
// Play outcomes of rewarded and interstitial ads, handed to the script's result callback.
#include <cstdint>

enum class RewardedAdResult : int32_t { NOT_READY = 0, PLAYING = 1, ERROR = 2, NOT_FINISHED = 3, FINISHED = 4 };
enum class InterstitialAdResult : int32_t { NOT_READY = 0, PLAYING = 1, ERROR = 2, FINISHED = 3 };
