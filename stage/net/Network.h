#pragma once
// The network module of the app: runs every web request's transfer on one multi handle,
// advanced on the main thread early in each frame (after new behaviours started, before
// Update), and reports the device's reachability. Reached through
// App::Current().Module<Network>().
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "stage/net/NetworkReachability.h"
#include "stage/time/App.h"

namespace Stage {

namespace detail {
struct Transfer;
}

class Network final : public AppModule {
 public:
  // Environment variable naming an extra trust anchor file at start (see SetExtraCaFile).
  static constexpr const char* kExtraCaFileVariable = "KORROW_EXTRA_CA_FILE";
  // With an app that waits for due work, a frame waits this long at most for the requests
  // sent before it (a stalled server then ends by the request's own timeout).
  static constexpr std::chrono::seconds kLongestWaitForDueWork{30};

  explicit Network(App& app);
  ~Network() override;
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;

  // The engine's reachability. The desktop reports the local area network; tests and the
  // debug console switch it. While not reachable, http and https requests (new and
  // running) fail as on a device without a connection; file:// requests still work.
  [[nodiscard]] NetworkReachability reachability() const { return reachability_; }
  void SetReachability(NetworkReachability reachability);

  // A PEM file of certificates trusted for HTTPS besides the system's (requests sent later
  // use it). Empty: the system's only. Verification of peer and host stays on either way.
  void SetExtraCaFile(std::string path) { extraCaFile_ = std::move(path); }
  [[nodiscard]] const std::string& extraCaFile() const { return extraCaFile_; }

  // Transfers sent and not yet ended.
  [[nodiscard]] std::size_t runningCount() const { return running_.size() + pending_.size(); }

  // Waits up to `timeout` for socket activity of the running transfers; returns at once when
  // none runs. For tools and tests that step the manual clock while real bytes travel.
  void WaitForActivity(std::chrono::milliseconds timeout);

  // Advances every transfer; the frame loop calls it once per frame.
  void Advance();

 private:
  friend class WebRequest;
  using TransferPtr = std::shared_ptr<detail::Transfer>;

  void Start(TransferPtr transfer);
  // Takes a stopped transfer out of the multi handle now, or right after the running perform.
  void Stop(detail::Transfer& transfer);
  void AddPending();
  void CollectFinished();
  void FailWhere(bool (*applies)(const detail::Transfer&, double now), const char* error);
  void Remove(detail::Transfer& transfer);
  void FlushStopped();

  App& app_;
  void* multi_ = nullptr;  // CURLM
  App::HookId hook_ = 0;
  NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::string extraCaFile_;
  std::vector<TransferPtr> running_;  // in the multi handle
  std::vector<TransferPtr> pending_;  // sent during a perform, added after it
  std::vector<TransferPtr> stopped_;  // stopped during a perform, removed after it
  bool performing_ = false;
};

}  // namespace Stage
