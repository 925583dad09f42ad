#pragma once
// The engine's asset loading, one per app: bundles and the assets in them, synchronous and
// asynchronous (decoded on a fixed pool of worker threads, finished here at the start of each
// frame's update), scene loads from a bundle or a plain file, plain-file loads from the
// development folder, and the low-memory notice.
//
//   auto& assets = App::Current().Module<AssetSystem>();
//   auto op = assets.LoadBundleAsync(bundlePath);           // co_await op; op->bundle()
//   auto tex = assets.LoadAssetAsync(op->bundle(), "a.png", AssetType::Of<Texture2D>());
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/assets/AssetFolder.h"
#include "stage/assets/AsyncOperation.h"
#include "stage/assets/Bundle.h"
#include "stage/assets/WorkerPool.h"
#include "stage/core/Event.h"
#include "stage/time/App.h"

namespace Stage {

class AssetSystem final : public AppModule {
 public:
  static constexpr int kWorkerThreads = 2;

  explicit AssetSystem(App& app);
  ~AssetSystem() override;

  // How far the bundles opened from now on may unpack.
  ArchiveLimits archiveLimits;

  // Bundles. A loaded bundle stays loaded, held here, until its Unload; a file already loaded
  // as a bundle is refused until then.
  [[nodiscard]] std::shared_ptr<Bundle> LoadBundle(const std::filesystem::path& file, std::string& error);
  [[nodiscard]] std::shared_ptr<Bundle> LoadBundleFromMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                             std::string& error);
  [[nodiscard]] std::shared_ptr<BundleLoadOperation> LoadBundleAsync(const std::filesystem::path& file);
  // Loaded bundles, in load order.
  [[nodiscard]] std::vector<std::shared_ptr<Bundle>> LoadedBundles() const;
  [[nodiscard]] std::shared_ptr<Bundle> FindBundle(std::string_view name) const;

  // An asset of a loaded bundle, decoded on a worker.
  [[nodiscard]] std::shared_ptr<AssetLoadOperation> LoadAssetAsync(const std::shared_ptr<Bundle>& bundle,
                                                                   std::string_view name, const AssetType& type);

  // Plain files under the development folder (the content folder unless set).
  void SetDevelopmentFolder(std::filesystem::path root);
  [[nodiscard]] AssetFolder& developmentFolder();
  [[nodiscard]] std::shared_ptr<Object> LoadFileAsset(std::string_view path, const AssetType& type, std::string& error);
  [[nodiscard]] std::shared_ptr<AssetLoadOperation> LoadFileAssetAsync(std::string_view path, const AssetType& type);

  // Scenes by scene path or scene name ("Assets/Scenes/Splash.scene.json" or "Splash"): from a
  // loaded bundle holding it, else a plain file in the development folder (found by name
  // anywhere under it). The scene applies
  // at the start of a frame, as every scene load does.
  [[nodiscard]] std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view scene,
                                                                   LoadSceneMode mode = LoadSceneMode::Single);
  // Reads the scene file now; null with `error` set when it is not found or does not read.
  [[nodiscard]] std::shared_ptr<SceneOperation> LoadScene(std::string_view scene, LoadSceneMode mode,
                                                          std::string& error);
  [[nodiscard]] std::shared_ptr<SceneOperation> UnloadSceneAsync(Scene& scene);

  // The system is short of memory: listeners let go of what they can.
  Event<> lowMemory;
  void RaiseLowMemory() { lowMemory.Invoke(); }

  // The threads decoding for asynchronous loads (tests hold them up).
  [[nodiscard]] WorkerPool& workers() { return pool_; }

  // Operations started and not yet done. With an app that waits for due work, an operation
  // started in one frame is done at the start of the next frame's update.
  [[nodiscard]] int pendingCount() const { return static_cast<int>(pending_.size()); }

 private:
  friend class BundleLoadOperation;
  friend class AssetLoadOperation;
  friend class SceneLoadOperation;
  void Poll();
  // Registers a freshly opened archive as a bundle; null with `error` when its file is loaded.
  std::shared_ptr<Bundle> Adopt(std::shared_ptr<ZipStore> store, const std::string& path, std::string& error);
  std::string LookOutside(const AssetLibrary* asking, std::string_view path, const AssetType& type,
                          std::shared_ptr<Object>& out) const;
  // Sends a library's outside lookups here while this system lives.
  void LinkOutside(AssetLibrary& library);
  // The library holding a scene and the scene's entry name, or null with `error` set.
  std::shared_ptr<AssetLibrary> FindScene(std::string_view scene, std::string& entry, std::string& error);
  template <class Op>
  std::shared_ptr<Op> Track(std::shared_ptr<Op> op) {
    op->startFrame_ = app_.time().frameCount;
    pending_.push_back(op);
    return op;
  }

  struct LoadedBundle {
    std::shared_ptr<Bundle> bundle;
    std::string path;  // the file it came from; empty for memory bundles
  };

  App& app_;
  WorkerPool pool_;
  void PruneUnloaded();

  std::vector<LoadedBundle> bundles_;
  std::vector<std::shared_ptr<AsyncOperation>> pending_;
  std::unique_ptr<AssetFolder> folder_;
  App::HookId hook_ = 0;
  // Bundles may outlive the system (held by their users); their lookups check this first.
  std::shared_ptr<const AssetSystem*> alive_ = std::make_shared<const AssetSystem*>(this);
};

}  // namespace Stage
