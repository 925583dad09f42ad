#pragma once
// Loads a template through the asset service and instantiates it when the load is reported
// done, unless the task was unloaded meanwhile.
#include <cstdint>
#include <unordered_map>

#include "framework/pattern/Singleton.h"
#include "objects/IObjLoader.h"

namespace Framework::ObjLoader {

class DefaultLoader final : public IObjLoader, public Framework::Pattern::Singleton::Singleton<DefaultLoader> {
 public:
  // The first task is 0; the instance comes with the asset service's next frame update.
  std::uint64_t Load(const std::string& resPath, Loaded callBack) override;
  // Not supported: throws std::logic_error("not implemented").
  std::uint64_t LoadAsync(const std::string& resPath, Loaded callBack);
  // Forgets the task and destroys `obj` when there is one; the template request stays.
  void UnLoad(std::uint64_t taskId, const std::string& resPath, Stage::SceneObject* obj) override;

  [[nodiscard]] bool IsLoading(std::uint64_t taskId) const { return _loadingDic.contains(taskId); }

 private:
  friend class Framework::Pattern::Singleton::Singleton<DefaultLoader>;
  DefaultLoader() = default;
  inline static std::uint64_t _lastId = 0;
  std::unordered_map<std::uint64_t, bool> _loadingDic;
};

}  // namespace Framework::ObjLoader
