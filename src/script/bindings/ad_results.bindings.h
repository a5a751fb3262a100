/*
 * Gives scripts the two enums that say how an ad play ended, pairing each script name with its C++
 * enumerator and a "NAME: text" doc line. The ads table includes this header because its Play
 * callbacks take these enums as arguments.
 */
#pragma once
// Binding table: the play outcomes of rewarded and interstitial ads. How to add a member:
// core.bindings.h.
#include "ads/ad_results.h"
#include "script/binding.h"

GAMEHOST_SCRIPT_ENUM(RewardedAdResult, "RewardedAdResult");
GAMEHOST_SCRIPT_ENUM(InterstitialAdResult, "InterstitialAdResult");

namespace script_bindings::ad_results {
using namespace script::binding;

// The number in Enum must match the pairs that follow, 5 and 4 here, so a new constant needs the
// number raised, a pair and a doc line. Values come from the enumerators, so renumbering the C++
// enum needs no edit here.
inline constexpr auto table = std::make_tuple(
    Enum<RewardedAdResult, 5>{"How a rewarded ad play ended.\nNOT_READY: no ad was ready; nothing was shown\nPLAYING: another ad is playing; nothing was shown\nERROR: the ad failed to show\nNOT_FINISHED: the player closed the ad before earning the reward\nFINISHED: the player watched to the end and earned the reward",
                              {{"NOT_READY", RewardedAdResult::NOT_READY},
                               {"PLAYING", RewardedAdResult::PLAYING},
                               {"ERROR", RewardedAdResult::ERROR},
                               {"NOT_FINISHED", RewardedAdResult::NOT_FINISHED},
                               {"FINISHED", RewardedAdResult::FINISHED}}},
    Enum<InterstitialAdResult, 4>{"How an interstitial ad play ended.\nNOT_READY: no ad was ready; nothing was shown\nPLAYING: another ad is playing; nothing was shown\nERROR: the ad failed to show\nFINISHED: the ad was shown and closed",
                                  {{"NOT_READY", InterstitialAdResult::NOT_READY},
                                   {"PLAYING", InterstitialAdResult::PLAYING},
                                   {"ERROR", InterstitialAdResult::ERROR},
                                   {"FINISHED", InterstitialAdResult::FINISHED}}});

}  // namespace script_bindings::ad_results
