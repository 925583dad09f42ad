#pragma once
// The stand-in for the ad mediation service: rewarded videos and interstitials. It answers
// what the game asks (network tracking, the plugin's engine version, start with a key and ad
// units, availability, show, load, readiness) and raises the service's events on the frame
// clock. What a show or a load ends in is set by its outcome script, by tests and the debug
// console: a rewarded video earns a reward, is closed before it, or fails to show.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/Event.h"
#include "stage/services/Outcome.h"
#include "stage/time/App.h"

namespace Stage::Services {

struct AdPlacement {
  std::string placementName = "DefaultRewardedVideo";
  std::string rewardName = "coins";
  int rewardAmount = 1;
};

struct AdError {
  int code = 0;
  std::string description;
  // "code <code>: <description>"
  [[nodiscard]] std::string ToString() const;
};

// How the next rewarded video ends.
struct RewardedShow {
  enum class End { Rewarded, ClosedEarly, ShowFailed };
  End end = End::Rewarded;
  AdPlacement placement;
  AdError error{509, "Show Fail - No ads to show"};
  bool clicked = false;
  int afterFrames = 1;
};

class AdService : public AppModule {
 public:
  explicit AdService(App& app);
  ~AdService() override;
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  static constexpr std::string_view REWARDED_VIDEO = "REWARDED_VIDEO";
  static constexpr std::string_view INTERSTITIAL = "INTERSTITIAL";

  // --- What the game calls.
  void shouldTrackNetworkState(bool track);
  [[nodiscard]] std::string pluginEngineVersion() const { return engineVersion_; }
  void Init(std::string appKey, std::vector<std::string> adUnits);
  [[nodiscard]] bool isRewardedVideoAvailable() const { return rewardedAvailable_; }
  // Plays the next scripted show; with no video available it fails to show.
  void ShowRewardedVideo();
  void LoadInterstitial();
  [[nodiscard]] bool isInterstitialReady() const { return interstitialReady_; }
  void ShowInterstitial();

  // The service's events.
  Event<bool> rewardedVideoAvailabilityChanged;
  Event<> rewardedVideoAdOpened, rewardedVideoAdStarted, rewardedVideoAdEnded, rewardedVideoAdClosed;
  Event<AdPlacement> rewardedVideoAdRewarded, rewardedVideoAdClicked;
  Event<AdError> rewardedVideoAdShowFailed;
  Event<> interstitialAdReady, interstitialAdClicked, interstitialAdShowSucceeded, interstitialAdOpened,
      interstitialAdClosed;
  Event<AdError> interstitialAdLoadFailed, interstitialAdShowFailed;

  // --- What tests and the console steer and read.

  // Changes availability; a change is raised on the next frame.
  void SetRewardedVideoAvailable(bool available);
  // Shows play these in order, then the standing one.
  void QueueRewardedShow(RewardedShow show);
  void SetStandingRewardedShow(RewardedShow show) { standingShow_ = std::move(show); }
  // Loads and shows of interstitials: "load" and "show" (succeed or fail).
  OutcomeScript interstitialScript;
  void SetEngineVersion(std::string version) { engineVersion_ = std::move(version); }

  [[nodiscard]] bool initialized() const { return initialized_; }
  [[nodiscard]] const std::string& appKey() const { return appKey_; }
  [[nodiscard]] const std::vector<std::string>& adUnits() const { return adUnits_; }
  [[nodiscard]] bool tracksNetworkState() const { return trackNetwork_; }
  [[nodiscard]] int rewardedShows() const { return rewardedShows_; }
  [[nodiscard]] int interstitialLoads() const { return interstitialLoads_; }
  [[nodiscard]] int interstitialShows() const { return interstitialShows_; }
  [[nodiscard]] std::size_t pending() const { return schedule_.pending(); }
  // Different for every service made in this process, so that a subscriber can tell the
  // service it joined from a later one.
  [[nodiscard]] std::uint64_t serial() const { return serial_; }

 private:
  std::uint64_t serial_;
  App& app_;
  App::HookId hook_ = 0;
  FrameSchedule schedule_;
  std::string engineVersion_ = "1.0";
  std::string appKey_;
  std::vector<std::string> adUnits_;
  bool initialized_ = false;
  bool trackNetwork_ = false;
  bool rewardedAvailable_ = false;
  bool interstitialReady_ = false;
  bool interstitialLoading_ = false;
  std::deque<RewardedShow> shows_;
  RewardedShow standingShow_;
  int rewardedShows_ = 0;
  int interstitialLoads_ = 0;
  int interstitialShows_ = 0;
};

}  // namespace Stage::Services
