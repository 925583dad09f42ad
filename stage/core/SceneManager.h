#pragma once
// The loaded scenes, the active one, and the keep-alive scene that survives single loads.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/core/Event.h"
#include "stage/core/Scene.h"
#include "stage/object/Ref.h"

namespace Stage {

class SceneObject;

enum class LoadSceneMode { Single, Additive };

// What a scene source delivers: the root objects, detached, or an error text.
struct SceneContent {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::string error;
};
using SceneSource = std::function<SceneContent()>;

// A scene load or unload in progress; done at the frame it is applied.
struct SceneOperation {
  bool isDone = false;
  float progress = 0;
  std::string error;
  Ref<Scene> scene;
};

class SceneManager {
 public:
  static constexpr const char* kKeepAliveSceneName = "KeepAlive";

  SceneManager();
  ~SceneManager();

  [[nodiscard]] Scene& activeScene() const { return *active_; }
  void SetActiveScene(Scene& scene);
  [[nodiscard]] Scene& keepAliveScene() const { return *keepAlive_; }
  // Every loaded scene, the keep-alive one last.
  [[nodiscard]] std::vector<Scene*> LoadedScenes() const;
  [[nodiscard]] int sceneCount() const { return static_cast<int>(scenes_.size()); }
  [[nodiscard]] Scene& GetSceneAt(int index) const { return *scenes_[static_cast<std::size_t>(index)]; }
  [[nodiscard]] Scene* GetSceneByName(std::string_view name) const;
  [[nodiscard]] Scene* GetSceneByPath(std::string_view path) const;

  // A new, empty, loaded scene.
  Scene& CreateScene(std::string name);
  // Moves a root object (with its children) to the keep-alive scene.
  void KeepAlive(SceneObject& object);

  // Loads apply at the start of the next frame, so no object is torn down mid-update.
  std::shared_ptr<SceneOperation> LoadScene(std::string name, std::string path, SceneSource source,
                                            LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<SceneOperation> UnloadScene(Scene& scene);
  // Applies queued loads and unloads; the frame loop calls it.
  void ApplyPending();
  // Unloads every scene, the keep-alive one too (shutdown).
  void UnloadAll();

  Event<Scene&, LoadSceneMode> sceneLoaded;
  Event<Scene&> sceneUnloaded;

 private:
  struct Pending {
    std::string name, path;
    SceneSource source;
    LoadSceneMode mode;
    Ref<Scene> unload;
    std::shared_ptr<SceneOperation> operation;
  };
  void Apply(Pending& p);
  void Unload(Scene& scene);
  static void DestroyRoots(Scene& scene);

  std::vector<std::unique_ptr<Scene>> scenes_;  // the keep-alive scene is not among them
  std::unique_ptr<Scene> keepAlive_;
  Scene* active_ = nullptr;
  std::vector<Pending> pending_;
};

}  // namespace Stage
