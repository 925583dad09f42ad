/*
 * Shows rewarded videos and interstitials through the app's AdService and tells the scripts the
 * outcome as integer codes. Init starts the service, joins its events and loads the first
 * interstitial; from then on the joined handlers turn events into calls of the stored script
 * callbacks. A show request reports at once only if no ad is ready; otherwise the outcome arrives
 * later through an event. The handlers capture this object, so Release has to run before it goes
 * away while the service lives on.
 */
#include "sdk/Ads.h"

#include <string>

#include "stage/log/Log.h"
#include "stage/time/App.h"

namespace Framework::Sdk {
namespace {

using Stage::Services::AdError;
using Stage::Services::AdPlacement;
using Stage::Services::AdService;

std::string TrueFalse(bool value) { return value ? "True" : "False"; }

void Info(std::string_view text) { Stage::Log::Info(text); }

// Subscribes `handler` to `event` and returns how to leave it again.
template <class E, class H>
std::function<void()> Join(E& event, H handler) {
  const auto token = event.Add(std::move(handler));
  // The returned function refers to the event without owning it, so it must not run once the
  // event's owner is gone. Release checks for that.
  return [&event, token] { event.Remove(token); };
}

}  // namespace

// Null when no app is running, so callers check it. It is asked for anew each time, since the
// service belongs to the app.
AdService* Ads::Service() {
  Stage::App* app = Stage::App::TryCurrent();
  return app ? &app->Module<AdService>() : nullptr;
}

// Without a callback the result is dropped, not kept for one set later.
void Ads::Report(const std::function<void(int)>& callback, Type type) const {
  if (callback) callback(static_cast<int>(type));
}

void Ads::Init(std::string_view appKey) {
  AdService* service = Service();
  if (!service) {
    Stage::Log::Error("Ads.Init: no app is running");
    return;
  }
  Info("stage-script: MyAppStart Start called");
  service->shouldTrackNetworkState(true);
  Info("stage-script: stage version" + service->pluginEngineVersion());
  Info("stage-script: IronSource.Agent.init");
  service->Init(std::string(appKey), {std::string(AdService::REWARDED_VIDEO), std::string(AdService::INTERSTITIAL)});
  Release();  // a second Init must not double every handler
  Subscribe(*service);
  // Loaded after Subscribe, so the events of this first load find their handlers in place.
  service->LoadInterstitial();
}

void Ads::Subscribe(AdService& s) {
  Info("stage-script: ShowRewardedVideoScript Start called");
  // Remembers which service the handlers were joined to; Release compares it before it leaves the
  // events.
  _subscribedTo = s.serial();
  _unsubscribe.push_back(Join(s.rewardedVideoAvailabilityChanged, [this](bool value) {
    Info("stage-script: I got RewardedVideoAvailabilityChangedEvent, value = " + TrueFalse(value));
    if (_onAvailability) _onAvailability(value);
  }));
  _unsubscribe.push_back(Join(s.rewardedVideoAdOpened, [this] {
    // A new video starts with no result reported, whatever the last one ended with.
    _rewardReported = false;
    Info("stage-script: I got RewardedVideoAdOpenedEvent");
  }));
  _unsubscribe.push_back(
      Join(s.rewardedVideoAdStarted, [] { Info("stage-script: I got RewardedVideoAdStartedEvent"); }));
  _unsubscribe.push_back(Join(s.rewardedVideoAdEnded, [] { Info("stage-script: I got RewardedVideoAdEndedEvent"); }));
  _unsubscribe.push_back(Join(s.rewardedVideoAdRewarded, [this](const AdPlacement& placement) {
    Info("stage-script: I got RewardedVideoAdRewardedEvent, amount = " + std::to_string(placement.rewardAmount) +
         " name = " + placement.rewardName);
    // Set before the report, so the closed event that follows does not add a skip to this result.
    _rewardReported = true;
    // An amount of 1 with a name counts as finished; an amount of 0, or an empty name, is reported
    // as a skip.
    const bool valid = placement.rewardAmount >= 1 && !placement.rewardName.empty();
    Report(_onRewardAds, valid ? Type::ADS_RESULT_FINISHT : Type::ADS_RESULT_SKIP);
  }));
  _unsubscribe.push_back(Join(s.rewardedVideoAdShowFailed, [this](const AdError& error) {
    Info("stage-script: I got RewardedVideoAdShowFailedEvent, code :  " + std::to_string(error.code) +
         ", description : " + error.description);
    // A failure is a result too, so a closed event after it stays silent.
    _rewardReported = true;
    Report(_onRewardAds, Type::ADS_RESULT_FAILED);
  }));
  _unsubscribe.push_back(Join(s.rewardedVideoAdClicked, [](const AdPlacement& placement) {
    Info("stage-script: I got RewardedVideoAdClickedEvent, name = " + placement.rewardName);
  }));
  _unsubscribe.push_back(Join(s.rewardedVideoAdClosed, [this] {
    Info("stage-script: I got RewardedVideoAdClosedEvent");
    // Closed before it earned its reward: the script still hears how the video ended.
    if (!_rewardReported) {
      _rewardReported = true;
      Report(_onRewardAds, Type::ADS_RESULT_SKIP);
    }
  }));

  _unsubscribe.push_back(Join(s.interstitialAdReady, [] {
    AdService* service = Service();
    Info("[Inters Ads] " + TrueFalse(service && service->isInterstitialReady()));
  }));
  _unsubscribe.push_back(Join(s.interstitialAdShowFailed, [this](const AdError& error) {
    Report(_onIntersAd, Type::ADS_RESULT_FAILED);
    Info("[Inters Ads]Inters Ad show failed" + error.ToString());
  }));
  _unsubscribe.push_back(Join(s.interstitialAdClosed, [this] {
    Report(_onIntersAd, Type::ADS_RESULT_FINISHT);
    Info("[Inters Ads]Inters Ad show CLOSED");
    // Loads the next interstitial once the last one is closed, so that a later ShowIntersAds can
    // find one ready.
    LoadIntersAds();
  }));
}

// Replaces both callbacks together, so an empty argument silences that one. The handlers read them
// when an event fires, so they may be set before or after Init.
void Ads::OnAvailabilityCallBack(std::function<void(bool)> onAvailability, std::function<void(int)> onRewardAds) {
  _onAvailability = std::move(onAvailability);
  _onRewardAds = std::move(onRewardAds);
}

void Ads::OnIntersAdCallback(std::function<void(int)> onIntersAdCallback) {
  _onIntersAd = std::move(onIntersAdCallback);
}

// An unavailable video is reported as not ready and no load is requested here, unlike in
// ShowIntersAds.
void Ads::ShowRewardAds() {
  AdService* service = Service();
  if (service && service->isRewardedVideoAvailable()) {
    service->ShowRewardedVideo();
    return;
  }
  Info("stage-script: IronSource.Agent.isRewardedVideoAvailable - False");
  Report(_onRewardAds, Type::ADS_RESULT_NOREADY);
}

void Ads::LoadIntersAds() {
  if (AdService* service = Service()) service->LoadInterstitial();
}

void Ads::ShowIntersAds() {
  AdService* service = Service();
  const bool ready = service && service->isInterstitialReady();
  Info("[Inters Ads]Inters Ad is ready! Result:" + TrueFalse(ready));
  if (ready) {
    service->ShowInterstitial();
    return;
  }
  // Asks for an ad for a later call; this call is not retried, and the script hears at once that
  // none was ready.
  LoadIntersAds();
  Info("[Inters Ads]Inters Ad is not ready!");
  Report(_onIntersAd, Type::ADS_RESULT_NOREADY);
}

void Ads::Release() {
  // The handlers belong to the app's service; a service that went with its app left nothing.
  AdService* service = Service();
  // A different serial means the joined service is gone and its events with it, so calling the
  // leave functions would touch dead references. They are only dropped then.
  if (service && service->serial() == _subscribedTo)
    for (auto& leave : _unsubscribe) leave();
  // Emptied in either case, so a second Release does nothing and Subscribe starts from an empty
  // list.
  _unsubscribe.clear();
}

}  // namespace Framework::Sdk
