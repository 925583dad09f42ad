/*
 * Each load here splits between a worker task and the main thread. The bundle and asset
 * constructors build a task that writes its result or error into a shared Output, and Poll turns
 * that into a bundle or asset once the task has finished. A scene load has no task: it follows an
 * asset load for its file, then queues the scene and waits for it.
 */
#include "stage/assets/AsyncOperation.h"

#include "stage/assets/AssetLibrary.h"
#include "stage/assets/AssetSystem.h"
#include "stage/assets/SceneAsset.h"
#include "stage/assets/ZipStore.h"

namespace Stage {

// The error and flag are set before `completed` is raised, so listeners see the final state. A
// second call changes nothing.
void AsyncOperation::Finish(std::string error) {
  if (done_) return;
  error_ = std::move(error);
  done_ = true;
  completed.Invoke(*this);
}

void AsyncOperation::WaitForCompletion() {
  if (done_) return;
  CompleteNow();
  Poll();
}

// Bundles ----------------------------------------------------------------------------------

struct BundleLoadOperation::Output {
  std::shared_ptr<ZipStore> store;
  std::string error;
};

BundleLoadOperation::BundleLoadOperation(AssetSystem& system, std::string path, ArchiveLimits limits)
    : AsyncOperation(system), path_(std::move(path)), output_(std::make_shared<Output>()) {
  // The task captures copies and the shared Output, never `this`, so it can run on after the
  // operation is gone.
  task_ = std::make_shared<WorkerTask>([output = output_, path = path_, limits](std::atomic<float>& progress) {
    progress.store(0.1f, std::memory_order_relaxed);
    if (auto store = ZipStore::Open(path, limits))
      output->store = std::move(*store);
    else
      output->error = store.error();
    progress.store(1.0f, std::memory_order_relaxed);
  });
}

void BundleLoadOperation::Poll() {
  // The last tenth is kept for Adopt on the main thread: a task at 0.1 shows as 0.09.
  progress_ = 0.9f * task_->progress();
  if (!task_->finished()) return;
  if (!output_->store) return Finish(std::move(output_->error));
  std::string error;
  bundle_ = system_.Adopt(std::move(output_->store), path_, error);
  Finish(std::move(error));
}

void BundleLoadOperation::CompleteNow() { task_->Complete(); }

// Assets -----------------------------------------------------------------------------------

struct AssetLoadOperation::Output {
  DecodedEntry decoded;
  std::string error;
};

AssetLoadOperation::AssetLoadOperation(AssetSystem& system, std::shared_ptr<AssetLibrary> library, std::string name,
                                       AssetType type)
    : AsyncOperation(system),
      library_(std::move(library)),
      name_(std::move(name)),
      type_(std::move(type)),
      output_(std::make_shared<Output>()) {
  // Failures found here only fill the Output. With no task, the next Poll finishes the operation,
  // so callers can still subscribe to `completed` first.
  if (!library_ || library_->isClosed()) {
    output_->error = "the bundle is unloaded";
    return;
  }
  // Both empty means not loaded yet, the only case that goes on to decode.
  if ((asset_ = library_->FindLoaded(name_, type_, output_->error)) || !output_->error.empty()) return;
  std::string sprite;
  const std::string entry = library_->FindEntry(name_, sprite, output_->error);
  if (entry.empty()) return;
  task_ =
      std::make_shared<WorkerTask>([output = output_, store = library_->store(), entry](std::atomic<float>& progress) {
        DecodeEntry(*store, entry, output->decoded, output->error, {&progress, 0, 1});
      });
}

void AssetLoadOperation::Poll() {
  if (task_) {
    progress_ = 0.9f * task_->progress();
    if (!task_->finished()) return;
    if (output_->error.empty()) asset_ = library_->Adopt(std::move(output_->decoded), name_, type_, output_->error);
  }
  Finish(std::move(output_->error));
}

void AssetLoadOperation::CompleteNow() {
  if (task_) task_->Complete();
}

// Scenes -----------------------------------------------------------------------------------

SceneLoadOperation::SceneLoadOperation(AssetSystem& system, std::shared_ptr<AssetLoadOperation> file,
                                       std::string sceneName, LoadSceneMode mode, std::string startError)
    : AsyncOperation(system),
      file_(std::move(file)),
      sceneName_(std::move(sceneName)),
      mode_(mode),
      startError_(std::move(startError)) {}

void SceneLoadOperation::QueueScene() {
  auto scene = file_->assetAs<SceneAsset>();
  if (!scene) return Finish(file_->error().empty() ? "the scene file did not load" : file_->error());
  scene_ = system_.app_.scenes().LoadScene(scene->sceneName(), scene->path(), scene->Source(), mode_);
}

void SceneLoadOperation::Poll() {
  if (!scene_) {
    if (!file_) return Finish(startError_);
    progress_ = 0.9f * file_->progress();
    if (!file_->isDone()) return;
    QueueScene();
    // QueueScene finishes the operation when the file gave no scene. `scene_` is then still null
    // and must not be read below.
    if (isDone()) return;
  }
  progress_ = 0.9f;
  if (scene_->isDone) Finish(scene_->error);
}

// Ends the file load only; the Poll that follows queues the scene.
void SceneLoadOperation::CompleteNow() {
  if (file_) file_->WaitForCompletion();
}

}  // namespace Stage
