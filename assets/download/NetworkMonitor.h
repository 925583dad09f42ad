#pragma once
// Polls the device's reachability every `sampleTime` seconds of the scene clock and tells
// its subscribers when it changed. Lives on its own kept-alive scene object "NetworkMonitor",
// made on first use of Instance.
#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/net/NetworkReachability.h"

namespace hoard {

class NetworkMonitor final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "hoard.NetworkMonitor";

  [[nodiscard]] static NetworkMonitor& Instance();
  // The monitor when one exists; never makes one.
  [[nodiscard]] static NetworkMonitor* Existing();

  Stage::Event<Stage::NetworkReachability> onReachabilityChanged;
  Stage::NetworkReachability reachability = Stage::NetworkReachability::ReachableViaLocalAreaNetwork;
  float sampleTime = 0.5f;
  double _time = 0;  // the scene clock at the last poll
  bool _paused = false;

  void Pause() { _paused = true; }
  void UnPause();

  void Start() override;
  void Update() override;

 private:
  [[nodiscard]] static Stage::NetworkReachability Current();
};

}  // namespace hoard
