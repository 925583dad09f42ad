#pragma once
// Makes a fresh instance of a template for every load and destroys it on unload; each
// instance holds one reference to its template's request until then.
#include <functional>
#include <unordered_set>

#include "framework/pattern/Singleton.h"
#include "objects/ObjCallback.h"

namespace Framework::Pool {

class ObjGen final : public Framework::Pattern::Singleton::Singleton<ObjGen> {
 public:
  using Loaded = std::function<void(Stage::SceneObject&)>;

  // The instance comes with the asset service's next frame update.
  ObjCallbackPtr LoadSync(const std::string& path, Loaded callBack);
  // Destroys the ticket's instance and gives its template reference back. A ticket whose
  // instance has not come yet is cancelled: the instance is never made.
  void UnLoad(const ObjCallbackPtr& objCallback);

  // Tickets whose instance is still to come.
  [[nodiscard]] std::size_t PendingCount() const { return _pending.size(); }

 private:
  friend class Framework::Pattern::Singleton::Singleton<ObjGen>;
  ObjGen() = default;
  std::unordered_set<ObjCallbackPtr> _pending;
};

}  // namespace Framework::Pool
