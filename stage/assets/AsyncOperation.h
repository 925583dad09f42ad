#pragma once
// Loads in progress: started on the main thread, decoded on the asset workers, finished by
// the asset system's poll at the start of each frame's update, so `isDone` only ever changes
// on the main thread. A frame routine can `co_await` one (held by shared pointer).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "stage/assets/ArchiveLimits.h"
#include "stage/assets/AssetDecode.h"
#include "stage/assets/AssetType.h"
#include "stage/assets/WorkerTask.h"
#include "stage/core/Event.h"
#include "stage/core/SceneManager.h"
#include "stage/object/Ref.h"

namespace Stage {

class AssetSystem;
class AssetLibrary;
class Bundle;
class ZipStore;

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  AsyncOperation(const AsyncOperation&) = delete;
  AsyncOperation& operator=(const AsyncOperation&) = delete;

  [[nodiscard]] bool isDone() const { return done_; }
  // 0 to 1; 1 once done.
  [[nodiscard]] float progress() const { return done_ ? 1.0f : progress_; }
  // Empty on success.
  [[nodiscard]] const std::string& error() const { return error_; }
  // Raised once, when the operation is done.
  Event<AsyncOperation&> completed;

  // Finishes the worker part now on the calling (main) thread, as a synchronous load would.
  // A scene load then still applies at the start of the next frame.
  void WaitForCompletion();

 protected:
  explicit AsyncOperation(AssetSystem& system) : system_(system) {}
  friend class AssetSystem;
  // Main thread, once a frame until done: moves progress on and finishes when it can.
  virtual void Poll() = 0;
  // Main thread: ends the worker part now.
  virtual void CompleteNow() = 0;
  void Finish(std::string error);

  AssetSystem& system_;
  float progress_ = 0;
  std::int64_t startFrame_ = 0;  // the frame count when it was started

 private:
  bool done_ = false;
  std::string error_;
};

class BundleLoadOperation final : public AsyncOperation {
 public:
  // Null until done, and when the load failed.
  [[nodiscard]] const std::shared_ptr<Bundle>& bundle() const { return bundle_; }
  [[nodiscard]] const std::string& path() const { return path_; }

  BundleLoadOperation(AssetSystem& system, std::string path, ArchiveLimits limits);  // started by AssetSystem
  struct Output;

 private:
  friend class AssetSystem;
  void Poll() override;
  void CompleteNow() override;

  std::string path_;
  std::shared_ptr<Output> output_;
  std::shared_ptr<WorkerTask> task_;
  std::shared_ptr<Bundle> bundle_;
};

class AssetLoadOperation final : public AsyncOperation {
 public:
  // Null until done, and when the load failed.
  [[nodiscard]] const std::shared_ptr<Object>& asset() const { return asset_; }
  template <class T>
  [[nodiscard]] std::shared_ptr<T> assetAs() const {
    return std::dynamic_pointer_cast<T>(asset_);
  }
  [[nodiscard]] const std::string& name() const { return name_; }

  AssetLoadOperation(AssetSystem& system, std::shared_ptr<AssetLibrary> library, std::string name, AssetType type);
  struct Output;

 private:
  friend class AssetSystem;
  void Poll() override;
  void CompleteNow() override;

  std::shared_ptr<AssetLibrary> library_;
  std::string name_;
  AssetType type_;
  std::shared_ptr<Output> output_;
  std::shared_ptr<WorkerTask> task_;  // null when there was nothing to decode
  std::shared_ptr<Object> asset_;
};

class SceneLoadOperation final : public AsyncOperation {
 public:
  // The loaded scene once done (null on failure).
  [[nodiscard]] Ref<Scene> scene() const { return scene_ ? scene_->scene : Ref<Scene>{}; }
  [[nodiscard]] const std::string& sceneName() const { return sceneName_; }
  [[nodiscard]] LoadSceneMode mode() const { return mode_; }

  // Without a file operation the load fails with `startError`.
  SceneLoadOperation(AssetSystem& system, std::shared_ptr<AssetLoadOperation> file, std::string sceneName,
                     LoadSceneMode mode, std::string startError = {});

 private:
  friend class AssetSystem;
  void Poll() override;
  void CompleteNow() override;
  void QueueScene();

  std::shared_ptr<AssetLoadOperation> file_;  // reads the scene file
  std::string sceneName_;
  LoadSceneMode mode_;
  std::string startError_;
  std::shared_ptr<SceneOperation> scene_;
};

}  // namespace Stage
