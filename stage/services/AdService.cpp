/*
 * Plays the part of an ad provider without showing ads: outcomes come from queued or scripted
 * entries, and events are raised through a frame schedule. Calls to show or load decide the
 * outcome at once but raise their events later, when the hook on the app's early update advances
 * the schedule. Rewarded videos depend on an availability flag set from outside, while an
 * interstitial must be loaded before each successful show.
 */
#include "stage/services/AdService.h"

#include <atomic>
#include <utility>

namespace Stage::Services {
namespace {

// Counts up from 1 across all instances, and the atomic keeps numbers distinct even between
// threads.
std::uint64_t NextSerial() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

std::string AdError::ToString() const { return "code " + std::to_string(code) + ": " + description; }

AdService::AdService(App& app) : serial_(NextSerial()), app_(app) {
  hook_ = app_.AddHook(FramePhase::EarlyUpdate, [this] { schedule_.Advance(); });
}

// The hook captures `this`, so it must be gone before the members are.
AdService::~AdService() { app_.RemoveHook(hook_); }

void AdService::shouldTrackNetworkState(bool track) { trackNetwork_ = track; }

void AdService::Init(std::string appKey, std::vector<std::string> adUnits) {
  appKey_ = std::move(appKey);
  adUnits_ = std::move(adUnits);
  initialized_ = true;
}

void AdService::SetRewardedVideoAvailable(bool available) {
  if (available == rewardedAvailable_) return;
  rewardedAvailable_ = available;
  // Carries the value of this change, so switching on and off again before the next advance still
  // raises both events in order.
  schedule_.After(1, [this, available] { rewardedVideoAvailabilityChanged(available); });
}

void AdService::QueueRewardedShow(RewardedShow show) { shows_.push_back(std::move(show)); }

void AdService::ShowRewardedVideo() {
  ++rewardedShows_;
  RewardedShow show = standingShow_;
  // A queued show is used up even if no ad is available; with an empty queue the standing show
  // applies.
  if (!shows_.empty()) {
    show = std::move(shows_.front());
    shows_.pop_front();
  }
  if (!rewardedAvailable_) {
    schedule_.After(1, [this] { rewardedVideoAdShowFailed(AdError{509, "Show Fail - No ads to show"}); });
    return;
  }
  if (show.end == RewardedShow::End::ShowFailed) {
    schedule_.After(show.afterFrames, [this, error = show.error] { rewardedVideoAdShowFailed(error); });
    return;
  }
  // Opened and started when the video begins, the rest a frame later, as the player
  // watches it to the end (or closes it early).
  schedule_.After(show.afterFrames, [this, show] {
    rewardedVideoAdOpened();
    rewardedVideoAdStarted();
    schedule_.After(1, [this, show] {
      if (show.clicked) rewardedVideoAdClicked(show.placement);
      // Closing comes last in either case; an early close skips only the ended and rewarded
      // events.
      if (show.end == RewardedShow::End::Rewarded) {
        rewardedVideoAdEnded();
        rewardedVideoAdRewarded(show.placement);
      }
      rewardedVideoAdClosed();
    });
  });
}

void AdService::LoadInterstitial() {
  ++interstitialLoads_;
  // Such a call is counted but takes no scripted outcome and raises no event of its own.
  if (interstitialReady_ || interstitialLoading_) return;
  interstitialLoading_ = true;
  const Outcome outcome = interstitialScript.Next("load");
  schedule_.After(outcome.afterFrames, [this, outcome] {
    // Cleared before the events, so a handler may start the next load straight away.
    interstitialLoading_ = false;
    if (outcome.result == Result::Succeed) {
      interstitialReady_ = true;
      interstitialAdReady();
    } else {
      interstitialAdLoadFailed(AdError{509, outcome.error.empty() ? "Load Fail - No Fill" : outcome.error});
    }
  });
}

void AdService::ShowInterstitial() {
  ++interstitialShows_;
  if (!interstitialReady_) {
    schedule_.After(1, [this] { interstitialAdShowFailed(AdError{509, "Show Fail - No ads to show"}); });
    return;
  }
  // Used up before the outcome is known: a failed show also costs the ad, and a new load is
  // needed.
  interstitialReady_ = false;
  const Outcome outcome = interstitialScript.Next("show");
  schedule_.After(outcome.afterFrames, [this, outcome] {
    if (outcome.result != Result::Succeed) {
      interstitialAdShowFailed(AdError{510, outcome.error.empty() ? "Show Fail - Ad expired" : outcome.error});
      return;
    }
    interstitialAdOpened();
    interstitialAdShowSucceeded();
    schedule_.After(1, [this] { interstitialAdClosed(); });
  });
}

}  // namespace Stage::Services
