#pragma once
// A reference-counted load request: it owns the engine-side load, reports progress and
// completion, carries the result or an error text, and knows how to unload what it loaded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/requests/Reference.h"
#include "stage/assets/AssetType.h"
#include "stage/core/Event.h"
#include "stage/object/Object.h"

namespace hoard {

enum class LoadState : std::int32_t { Init = 0, Loading = 1, Loaded = 2, Unload = 3 };

class AssetRequest : public Reference, public std::enable_shared_from_this<AssetRequest> {
 public:
  using Completed = std::function<void(AssetRequest&)>;

  AssetRequest() = default;
  AssetRequest(const AssetRequest&) = delete;
  AssetRequest& operator=(const AssetRequest&) = delete;

  Stage::AssetType assetType = Stage::AssetType::Any();
  std::string url;
  std::string text;
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<Stage::Object> asset;

  // Handlers told once, in the order added, when the request is finished.
  void AddCompleted(Completed handler) { completed_.push_back(std::move(handler)); }
  // Replaces every handler (what a script's assignment does); null clears them.
  void SetCompleted(Completed handler) {
    completed_.clear();
    if (handler) completed_.push_back(std::move(handler));
  }
  [[nodiscard]] bool hasCompleted() const { return !completed_.empty(); }
  [[nodiscard]] const std::vector<Completed>& completedHandlers() const { return completed_; }

  [[nodiscard]] LoadState loadState() const { return loadState_; }
  // Becoming Loaded tells the completion handlers and clears them.
  void setLoadState(LoadState state);

  [[nodiscard]] virtual bool isDone() const {
    return loadState_ == LoadState::Loaded || loadState_ == LoadState::Unload;
  }
  [[nodiscard]] virtual float progress() const { return 1; }
  [[nodiscard]] virtual const std::string& error() const { return error_; }
  virtual void setError(std::string error) { error_ = std::move(error); }
  [[nodiscard]] bool hasError() const { return !error().empty(); }

  // The local-file loader for assets in no bundle (development mode).
  virtual void Load();
  virtual void Unload();
  // True while still running; once done tells the completion handlers still waiting.
  virtual bool Update();
  virtual void LoadImmediate() {}

  // As an enumerator a frame routine steps: true while not done.
  bool MoveNext() { return !isDone(); }
  void Reset() {}

 protected:
  // Stores a state without telling anyone (the loading states).
  void StoreState(LoadState state) { loadState_ = state; }
  // Ends the request with an error (a failed load still ends in Loaded); always false, as
  // Update reports a finished request.
  bool FinishWithError(std::string error) {
    setError(std::move(error));
    setLoadState(LoadState::Loaded);
    return false;
  }
  void TellCompleted();

 private:
  LoadState loadState_ = LoadState::Init;
  std::string error_;
  std::vector<Completed> completed_;
};

using AssetRequestPtr = std::shared_ptr<AssetRequest>;

}  // namespace hoard
