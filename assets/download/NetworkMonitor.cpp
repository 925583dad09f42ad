/*
 * Keeps one monitor, created by the first Instance call, that compares the current reachability
 * with the last one seen and raises the event on a difference. Start takes the first reading
 * without raising it.
 */
#include "assets/download/NetworkMonitor.h"

#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/net/Network.h"
#include "stage/time/Time.h"

namespace hoard {
namespace {

Stage::Ref<NetworkMonitor>& Made() {
  static Stage::Ref<NetworkMonitor> instance;
  return instance;
}

}  // namespace

NetworkMonitor& NetworkMonitor::Instance() {
  auto& instance = Made();
  if (!instance) {
    Stage::SceneObject& object = Stage::SceneObject::Create("NetworkMonitor");
    instance = Stage::Ref<NetworkMonitor>(object.AddComponent<NetworkMonitor>());
    Stage::KeepAlive(object);
  }
  return *instance;
}

// Null until Instance has made the monitor.
NetworkMonitor* NetworkMonitor::Existing() { return Made().get(); }

Stage::NetworkReachability NetworkMonitor::Current() {
  return Stage::App::Current().Module<Stage::Network>().reachability();
}

void NetworkMonitor::Start() {
  reachability = Current();
  _time = Stage::Time::timeSinceLevelLoad();
  _paused = false;
}

void NetworkMonitor::Update() {
  if (_paused) return;
  const double now = Stage::Time::timeSinceLevelLoad();
  if (now - _time < static_cast<double>(sampleTime)) return;
  const auto current = Current();
  if (current != reachability) {
    // Stored before the event, so subscribers reading the field see the new value.
    reachability = current;
    onReachabilityChanged(current);
  }
  _time = now;
}

void NetworkMonitor::UnPause() {
  // The clock restarts here, so the next poll comes a full `sampleTime` after resuming.
  _time = Stage::Time::timeSinceLevelLoad();
  _paused = false;
}

}  // namespace hoard
