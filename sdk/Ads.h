#pragma once
// Rewarded videos and interstitials for the scripts: starts the ad service with the key the
// script passes, turns its events into two result callbacks and one availability callback,
// keeps one interstitial loaded, and logs every event.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/pattern/Singleton.h"
#include "stage/core/Event.h"
#include "stage/services/AdService.h"

namespace Framework::Sdk {

class Ads : public Pattern::Singleton::Singleton<Ads> {
 public:
  enum class Type : std::int32_t {
    ADS_RESULT_NOREADY = 1,
    ADS_RESULT_FAILED = 2,
    ADS_RESULT_SUCCESS = 3,
    ADS_RESULT_SKIP = 4,
    ADS_RESULT_FINISHT = 5,
    ADS_RESULT_SHOWING = 6,
  };

  using Singleton::Init;
  void Init(std::string_view appKey);
  void OnAvailabilityCallBack(std::function<void(bool)> onAvailability, std::function<void(int)> onRewardAds);
  void OnIntersAdCallback(std::function<void(int)> onIntersAdCallback);
  void ShowRewardAds();
  void LoadIntersAds();
  void ShowIntersAds();
  // Unsubscribes every handler Init subscribed.
  void Release() override;

 private:
  friend class Pattern::Singleton::Singleton<Ads>;
  Ads() = default;

  [[nodiscard]] static Stage::Services::AdService* Service();
  void Report(const std::function<void(int)>& callback, Type type) const;
  void Subscribe(Stage::Services::AdService& service);

  std::function<void(int)> _onRewardAds;
  std::function<void(bool)> _onAvailability;
  std::function<void(int)> _onIntersAd;
  // A rewarded video between its opening and its close: whether it reported a result yet.
  bool _rewardReported = true;
  std::vector<std::function<void()>> _unsubscribe;
  std::uint64_t _subscribedTo = 0;  // the serial of the service the handlers joined
};

}  // namespace Framework::Sdk
