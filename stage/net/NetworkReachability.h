#pragma once
// How the device reaches the internet, as the engine reports it.

namespace Stage {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};

}  // namespace Stage
