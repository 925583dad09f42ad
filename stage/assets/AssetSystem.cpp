/*
 * Ties asset loading to the app's frames: it keeps the list of loaded bundles, the development
 * folder and the operations under way. Asynchronous loads post a task to the worker pool and join
 * pending_, which Poll walks in the EarlyUpdate phase; synchronous ones do all their work in the
 * call. Each library gets a lookup that leads back here, so an asset in one bundle can refer to
 * another bundle's. Scenes are searched for in the bundles first, then in the development folder.
 */
#include "stage/assets/AssetSystem.h"

#include <algorithm>

#include "stage/assets/SceneAsset.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"

namespace Stage {

namespace {
// Gives two spellings of one file the same text, so "x/../ui.bundle" and "ui.bundle" compare equal
// when both folders exist. If the path cannot be resolved, it is used as given.
std::string CanonicalText(const std::filesystem::path& file) {
  std::error_code ec;
  auto canonical = std::filesystem::weakly_canonical(file, ec);
  return (ec ? file : canonical).string();
}
}  // namespace

AssetSystem::AssetSystem(App& app) : app_(app), pool_(kWorkerThreads) {
  hook_ = app_.AddHook(FramePhase::EarlyUpdate, [this] { Poll(); });
}

// The hook captures `this`, so it must be gone before the members are.
AssetSystem::~AssetSystem() { app_.RemoveHook(hook_); }

void AssetSystem::Poll() {
  PruneUnloaded();
  // Operations started by completion handlers during this poll wait for the next one.
  const std::size_t count = pending_.size();
  for (std::size_t i = 0; i < count; ++i) {
    auto op = pending_[i];  // a copy: handlers may grow the list
    if (op->isDone()) continue;
    // Started in an earlier frame: done now, however fast the workers are.
    if (app_.waitsForDueWork() && op->startFrame_ < app_.time().frameCount) op->CompleteNow();
    op->Poll();
  }
  // Removal waits until the loop is over, which keeps the indexes valid while handlers append.
  std::erase_if(pending_, [](const auto& op) { return op->isDone(); });
}

void AssetSystem::PruneUnloaded() {
  std::erase_if(bundles_, [](const LoadedBundle& b) { return b.bundle->isUnloaded(); });
}

std::shared_ptr<Bundle> AssetSystem::Adopt(std::shared_ptr<ZipStore> store, const std::string& path,
                                           std::string& error) {
  // Pruned first, so that a bundle unloaded a moment ago does not block loading its file again.
  PruneUnloaded();
  // Bundles from memory come with an empty path and so an empty key; they skip the check for
  // duplicates, and several may be loaded with the same name.
  const std::string key = path.empty() ? std::string{} : CanonicalText(path);
  if (!key.empty())
    for (const auto& b : bundles_)
      if (b.path == key) {
        error = "bundle \"" + path + "\" is already loaded; unload it before loading it again";
        return nullptr;
      }
  auto bundle = std::make_shared<Bundle>(std::move(store));
  LinkOutside(*bundle->library());
  bundles_.push_back(LoadedBundle{bundle, key});
  return bundle;
}

void AssetSystem::LinkOutside(AssetLibrary& library) {
  // `alive` expires together with this system, so a library that outlives it gets an error text
  // and not a dangling pointer. `asking` is only compared in LookOutside, never followed.
  library.SetOutsideLookup([alive = std::weak_ptr<const AssetSystem*>(alive_), asking = &library](
                               std::string_view assetPath, const AssetType& type, std::shared_ptr<Object>& out) {
    if (auto system = alive.lock()) return (*system)->LookOutside(asking, assetPath, type, out);
    return "asset \"" + std::string(assetPath) + "\" is outside this bundle, and the app that loaded it is gone";
  });
}

std::string AssetSystem::LookOutside(const AssetLibrary* asking, std::string_view path, const AssetType& type,
                                     std::shared_ptr<Object>& out) const {
  for (const auto& b : bundles_) {
    const auto& bundle = b.bundle;
    // The asking library is passed over because it has already looked in its own store. The
    // development folder is not in this list, so bundles cannot reach its files this way, while
    // its files can reach bundles.
    if (bundle->isUnloaded() || bundle->library().get() == asking || !bundle->Contains(path)) continue;
    std::string error;
    out = bundle->LoadAsset(path, type, error);
    // The first bundle in load order that has the path decides; if the load fails there, later
    // bundles are not tried.
    return error;
  }
  return "asset \"" + std::string(path) + "\" is in no loaded bundle (is its bundle loaded?)";
}

std::shared_ptr<Bundle> AssetSystem::LoadBundle(const std::filesystem::path& file, std::string& error) {
  auto store = ZipStore::Open(file, archiveLimits);
  if (!store) return error = store.error(), nullptr;
  return Adopt(std::move(*store), file.string(), error);
}

std::shared_ptr<Bundle> AssetSystem::LoadBundleFromMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                          std::string& error) {
  auto store = ZipStore::OpenMemory(std::move(bytes), std::move(name), archiveLimits);
  if (!store) return error = store.error(), nullptr;
  return Adopt(std::move(*store), {}, error);
}

std::shared_ptr<BundleLoadOperation> AssetSystem::LoadBundleAsync(const std::filesystem::path& file) {
  auto op = Track(std::make_shared<BundleLoadOperation>(*this, file.string(), archiveLimits));
  // The worker gets the task and not the operation, so the operation itself is left to the polling
  // side.
  pool_.Post([task = op->task_] { task->Run(); });
  return op;
}

std::vector<std::shared_ptr<Bundle>> AssetSystem::LoadedBundles() const {
  std::vector<std::shared_ptr<Bundle>> result;
  // A bundle can be unloaded between two prunings and still be listed, hence the test.
  for (const auto& b : bundles_)
    if (!b.bundle->isUnloaded()) result.push_back(b.bundle);
  return result;
}

// Names need not be unique; the bundle loaded first wins.
std::shared_ptr<Bundle> AssetSystem::FindBundle(std::string_view name) const {
  for (auto& bundle : LoadedBundles())
    if (bundle->name() == name) return bundle;
  return nullptr;
}

// A null bundle is allowed: the operation is then made with a null library and is still tracked,
// so the caller gets an operation back in either case.
std::shared_ptr<AssetLoadOperation> AssetSystem::LoadAssetAsync(const std::shared_ptr<Bundle>& bundle,
                                                                std::string_view name, const AssetType& type) {
  auto op =
      Track(std::make_shared<AssetLoadOperation>(*this, bundle ? bundle->library() : nullptr, std::string(name), type));
  // Without a task there is nothing for a worker to do, and the operation is only polled.
  if (op->task_) pool_.Post([task = op->task_] { task->Run(); });
  return op;
}

void AssetSystem::SetDevelopmentFolder(std::filesystem::path root) {
  // A second call makes a new library with empty tables, so the same path then gives a new object.
  folder_ = std::make_unique<AssetFolder>(std::move(root));
  LinkOutside(*folder_->library());
}

AssetFolder& AssetSystem::developmentFolder() {
  // Made on first use; a folder set before that keeps the default content folder from being
  // opened.
  if (!folder_) SetDevelopmentFolder(Paths::Current().contentDir);
  return *folder_;
}

std::shared_ptr<Object> AssetSystem::LoadFileAsset(std::string_view path, const AssetType& type, std::string& error) {
  return developmentFolder().LoadAsset(path, type, error);
}

std::shared_ptr<AssetLoadOperation> AssetSystem::LoadFileAssetAsync(std::string_view path, const AssetType& type) {
  auto op = Track(std::make_shared<AssetLoadOperation>(*this, developmentFolder().library(), std::string(path), type));
  if (op->task_) pool_.Post([task = op->task_] { task->Run(); });
  return op;
}

// Returns the library holding the scene and sets `entry` to its full name there. Bundles win over
// the development folder, and within the bundles a full path wins over a scene name, even one in a
// bundle loaded earlier.
std::shared_ptr<AssetLibrary> AssetSystem::FindScene(std::string_view scene, std::string& entry, std::string& error) {
  if (auto problem = CheckAssetName(scene); !problem.empty()) {
    error = "bad scene name: " + problem;
    return nullptr;
  }
  const auto bundles = LoadedBundles();
  // A full path first, then a scene name, in load order.
  for (const auto& bundle : bundles)
    if (KindOfPath(scene) == AssetKind::Scene && bundle->library()->store()->Contains(scene)) {
      std::string sprite;
      entry = bundle->library()->FindEntry(scene, sprite, error);
      return bundle->library();
    }
  // "Splash" matches "Assets/Scenes/Splash.scene.json". If two bundles have a scene of that name,
  // the one loaded first is taken.
  for (const auto& bundle : bundles)
    for (const auto& name : bundle->GetAllAssetNames())
      if (KindOfPath(name) == AssetKind::Scene && BaseNameOf(name) == scene) {
        entry = name;
        return bundle->library();
      }
  auto& folder = developmentFolder();
  if (folder.Contains(scene)) {
    entry = std::string(scene);
    return folder.library();
  }
  // A base name never holds a slash, so a path that was not found above cannot match, and listing
  // the folder is spared.
  if (scene.find('/') == std::string_view::npos)
    for (const auto& name : folder.library()->store()->Names())
      if (KindOfPath(name) == AssetKind::Scene && BaseNameOf(name) == scene) {
        entry = name;
        return folder.library();
      }
  error = "scene \"" + std::string(scene) + "\" is in no loaded bundle and not a file in the development folder";
  return nullptr;
}

std::shared_ptr<SceneLoadOperation> AssetSystem::LoadSceneAsync(std::string_view scene, LoadSceneMode mode) {
  std::string entry, error;
  auto library = FindScene(scene, entry, error);
  std::shared_ptr<AssetLoadOperation> file;
  // When no scene was found, `file` stays null and the error travels in the scene operation, so
  // the caller gets an operation and not a null pointer.
  if (library) {
    file = Track(std::make_shared<AssetLoadOperation>(*this, library, entry, AssetType::Of<SceneAsset>()));
    if (file->task_) pool_.Post([task = file->task_] { task->Run(); });
  }
  return Track(std::make_shared<SceneLoadOperation>(*this, std::move(file), std::string(BaseNameOf(scene)), mode,
                                                    std::move(error)));
}

std::shared_ptr<SceneOperation> AssetSystem::LoadScene(std::string_view scene, LoadSceneMode mode, std::string& error) {
  std::string entry;
  auto library = FindScene(scene, entry, error);
  if (!library) return nullptr;
  // The scene file is loaded before the scene manager is asked for anything, so a missing or
  // damaged one returns null with no scene change begun.
  auto sceneFile = std::dynamic_pointer_cast<SceneAsset>(library->Load(entry, AssetType::Of<SceneAsset>(), error));
  if (!sceneFile) return nullptr;
  return app_.scenes().LoadScene(sceneFile->sceneName(), sceneFile->path(), sceneFile->Source(), mode);
}

std::shared_ptr<SceneOperation> AssetSystem::UnloadSceneAsync(Scene& scene) { return app_.scenes().UnloadScene(scene); }

}  // namespace Stage
