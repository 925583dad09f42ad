/*
 * Drives web transfers through one curl multi handle from a hook in the frame loop. Start queues a
 * transfer in pending_, AddPending moves it to running_ and into curl, and Advance performs the
 * work and ends what finished, failed or ran out of time. Callbacks may start or stop requests at
 * such moments, so performing_ delays changes to the multi handle, and endings are gathered in
 * local lists before any is reported.
 */
#include "stage/net/Network.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "stage/log/Log.h"
#include "stage/net/Transfer.h"

namespace Stage {
namespace {

CURLM* Multi(void* multi) { return static_cast<CURLM*>(multi); }

// curl's global setup must come before its other calls and is shared by the process, so several
// Network objects run it once.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view ReachabilityName(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "not reachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "reachable via carrier data network";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "reachable via local area network";
  }
  return "unknown";
}

}  // namespace

Network::Network(App& app) : app_(app) {
  InitCurlOnce();
  multi_ = curl_multi_init();
  if (const char* ca = std::getenv(kExtraCaFileVariable); ca && *ca) extraCaFile_ = ca;
  hook_ = app_.AddHook(FramePhase::EarlyUpdate, [this] { Advance(); });
}

Network::~Network() {
  // The hook captures `this`, so it goes before anything it uses.
  app_.RemoveHook(hook_);
  // The app is going: whatever still runs ends as aborted, without handler calls.
  for (auto* list : {&running_, &pending_, &stopped_})
    for (auto& t : *list) {
      t->stopped = true;
      if (!t->done()) {
        t->result = WebRequestResult::ConnectionError;
        t->error = detail::WebErrors::kAborted;
      }
      if (t->easy && list != &pending_) curl_multi_remove_handle(Multi(multi_), t->easy);
      t->ReleaseHandle();
      // Transfers are shared and may outlive the network, so they must not keep a pointer to it.
      t->network = nullptr;
    }
  curl_multi_cleanup(Multi(multi_));
}

// Only records the state; the next Advance fails the remote transfers.
void Network::SetReachability(NetworkReachability reachability) {
  if (reachability == reachability_) return;
  reachability_ = reachability;
  Log::Info("Network: " + std::string(ReachabilityName(reachability)));
}

void Network::Start(TransferPtr transfer) {
  transfer->network = this;
  // The deadline is a point on the app's clock: sent at 12.0 with a timeout of 5, it is 17.0.
  // Without a positive timeout no deadline is set here.
  if (transfer->timeoutSeconds > 0) transfer->deadline = app_.time().realtimeSinceStartup + transfer->timeoutSeconds;
  // A transfer that cannot be prepared is queued all the same, without its handle, so that Advance
  // reports the error and not this call.
  if (!transfer->Prepare(extraCaFile_)) transfer->ReleaseHandle();
  pending_.push_back(std::move(transfer));
}

void Network::AddPending() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    auto& t = *it;
    if (!t->easy) {
      ++it;  // could not start: ends in the next Advance
      continue;
    }
    // A refused transfer stays in pending_ with no handle, which marks it as unstartable for
    // Advance.
    if (const CURLMcode code = curl_multi_add_handle(Multi(multi_), t->easy); code != CURLM_OK) {
      t->startError = std::string("Cannot start the transfer: ") + curl_multi_strerror(code);
      t->ReleaseHandle();
      ++it;
      continue;
    }
    running_.push_back(std::move(t));
    it = pending_.erase(it);
  }
}

// Does nothing for a transfer in neither list, so stopping one that has already ended is harmless.
void Network::Stop(detail::Transfer& transfer) {
  const auto same = [&](const TransferPtr& p) { return p.get() == &transfer; };
  if (auto it = std::ranges::find_if(pending_, same); it != pending_.end()) {
    (*it)->ReleaseHandle();  // never reached the multi handle
    (*it)->network = nullptr;
    pending_.erase(it);
    return;
  }
  auto it = std::ranges::find_if(running_, same);
  if (it == running_.end()) return;
  if (performing_) {
    // Inside curl's callbacks the multi handle must not change: right after the perform.
    if (std::ranges::none_of(stopped_, same)) stopped_.push_back(*it);
    return;
  }
  // Remove drops the list's reference, which may be the last; this one keeps the transfer alive
  // for the lines after it.
  TransferPtr keep = *it;
  Remove(transfer);
  transfer.ReleaseHandle();
  transfer.network = nullptr;
}

// The caller must hold its own reference if it uses the transfer afterwards.
void Network::Remove(detail::Transfer& transfer) {
  if (transfer.easy) curl_multi_remove_handle(Multi(multi_), transfer.easy);
  std::erase_if(running_, [&](const TransferPtr& p) { return p.get() == &transfer; });
}

// Runs before CollectFinished, so a transfer stopped during the perform is gone from running_ and
// is not reported as finished.
void Network::FlushStopped() {
  auto stopped = std::exchange(stopped_, {});
  for (auto& t : stopped) {
    Remove(*t);
    t->ReleaseHandle();
    t->network = nullptr;
  }
}

void Network::CollectFinished() {
  // A curl message does not survive the removal of its handle, so results are copied first and
  // handles removed once the queue is empty.
  std::vector<std::pair<TransferPtr, CURLcode>> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = std::ranges::find_if(running_, [&](const TransferPtr& p) { return p->easy == msg->easy_handle; });
    if (it != running_.end()) finished.emplace_back(*it, msg->data.result);
  }
  for (auto& [t, code] : finished) curl_multi_remove_handle(Multi(multi_), t->easy);
  for (auto& entry : finished) std::erase_if(running_, [&](const TransferPtr& p) { return p == entry.first; });
  // Handlers run now and may abort or dispose any request, this one included.
  for (auto& [t, code] : finished) {
    // A handler called earlier in this loop may have stopped this transfer.
    if (!t->stopped && t->easy) t->FinishFromCurl(code);
    t->ReleaseHandle();
    t->network = nullptr;
  }
}

void Network::FailWhere(bool (*applies)(const detail::Transfer&, double now), const char* error) {
  const double now = app_.time().realtimeSinceStartup;
  std::vector<TransferPtr> failing;
  for (auto* list : {&running_, &pending_})
    for (const auto& t : *list)
      if (!t->stopped && applies(*t, now)) failing.push_back(t);
  // All failing transfers leave the lists before the first Finish, since code that it reaches may
  // change those lists.
  for (auto& t : failing) {
    Remove(*t);
    std::erase(pending_, t);
  }
  for (auto& t : failing) {
    t->ReleaseHandle();
    t->network = nullptr;
    if (!t->stopped) t->Finish(WebRequestResult::ConnectionError, error);
  }
}

// The order matters: unstartable requests end first, unreachable ones fail before AddPending could
// hand them to curl, and deadlines are checked last, so a transfer that completes in this frame
// does not time out.
void Network::Advance() {
  if (performing_) return;
  // Requests that could not start end here, in frame order like every other ending.
  std::vector<TransferPtr> unstartable;
  std::erase_if(pending_, [&](const TransferPtr& t) {
    if (t->easy) return false;
    unstartable.push_back(t);
    return true;
  });
  for (auto& t : unstartable) {
    t->network = nullptr;
    if (!t->stopped) t->Finish(WebRequestResult::ConnectionError, t->startError);
  }
  if (reachability_ == NetworkReachability::NotReachable)
    FailWhere([](const detail::Transfer& t, double) { return t.remote; }, detail::WebErrors::kNotReachable);
  AddPending();
  // Waiting for due work: what was sent before this frame ends in it, as fast as it may.
  const auto giveUp = std::chrono::steady_clock::now() + kLongestWaitForDueWork;
  // Normally runs once per frame. When the app waits for due work, it repeats until running_ is
  // empty or the time is up. Requests sent by handlers meanwhile stay in pending_ for a later
  // AddPending.
  while (!running_.empty()) {
    int still = 0;
    performing_ = true;
    curl_multi_perform(Multi(multi_), &still);
    performing_ = false;
    FlushStopped();
    CollectFinished();
    if (!app_.waitsForDueWork() || running_.empty() || std::chrono::steady_clock::now() >= giveUp) break;
    // Sleeps until a socket is active, 50 ms at most, so the loop does not spin.
    curl_multi_poll(Multi(multi_), nullptr, 0, 50, nullptr);
  }
  // The clock sums frame lengths: a deadline met to within rounding is met.
  FailWhere([](const detail::Transfer& t, double now) { return t.deadline > 0 && now + 1e-9 >= t.deadline; },
            detail::WebErrors::kTimeout);
}

// Only waits: received data is handled and endings are reported by the next Advance.
void Network::WaitForActivity(std::chrono::milliseconds timeout) {
  if (performing_) return;
  AddPending();
  if (running_.empty()) return;
  curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

}  // namespace Stage
