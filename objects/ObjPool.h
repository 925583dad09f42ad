#pragma once
// Keeps idle instances of templates per path and hands them out again; a template is loaded
// once, on the first load of its path, and its request is held for as long as the pool lives.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/requests/AssetRequest.h"
#include "framework/pattern/Singleton.h"
#include "objects/ObjCallback.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework::Pool {

class ObjPool final : public Framework::Pattern::Singleton::SingletonBehavior<ObjPool> {
 public:
  static constexpr const char* kTypeName = "ObjPool";
  static void Reflect(Stage::TypeBuilder<ObjPool>& t);

  using Loaded = std::function<void(Stage::SceneObject&)>;

  // One template path's idle instances and its template request.
  class SubPool : public std::enable_shared_from_this<SubPool> {
   public:
    SubPool(std::string path, Loaded onObjLoaded, Loaded onObjUnload);
    SubPool(const SubPool&) = delete;
    SubPool& operator=(const SubPool&) = delete;

    // The ticket of a new load: an idle instance or a copy of the loaded template arrives
    // within the call; otherwise the instance comes when the template has loaded.
    ObjCallbackPtr Load(Loaded callBack, bool async);
    // Takes the ticket's instance back as idle; a ticket already unloaded (or not of this
    // pool) is ignored, so one instance is never idle twice.
    void UnLoad(const ObjCallbackPtr& objCallback);
    // A copy of the request's template under the used root; null when it holds none.
    Stage::SceneObject* GenNewObj(const hoard::AssetRequestPtr& request);
    // Gives the template request back.
    void Release();

    [[nodiscard]] const std::string& Path() const { return _path; }
    [[nodiscard]] std::size_t IdleCount() const;
    [[nodiscard]] const hoard::AssetRequestPtr& Request() const { return _request; }

   private:
    void OnTemplateLoaded(hoard::AssetRequest& request);
    void Deliver(const ObjCallbackPtr& ticket, Stage::SceneObject& obj, const Loaded& callBack);

    std::string _path;
    std::vector<Stage::Ref<Stage::SceneObject>> _objList;
    hoard::AssetRequestPtr _request;
    Loaded _onObjLoaded;
    Loaded _onObjUnload;
    std::unordered_map<ObjCallbackPtr, bool> _loadingDic;
    // Loads waiting for the template, in the order they were asked for.
    std::vector<std::pair<ObjCallbackPtr, Loaded>> _waiting;
  };

  Stage::Ref<Stage::Transform> unusedRoot;
  Stage::Ref<Stage::Transform> usedRoot;

  // `callBack` is required: it is how the instance is handed over.
  ObjCallbackPtr LoadSync(const std::string& path, Loaded callBack);
  ObjCallbackPtr LoadAsync(const std::string& path, Loaded callBack);
  void UnLoad(const ObjCallbackPtr& objCallback);

  [[nodiscard]] Stage::Transform* UnusedRoot() const { return unusedRoot.get(); }
  [[nodiscard]] Stage::Transform* UsedRoot() const { return usedRoot.get(); }
  // The sub-pool of a path, or null before its first use.
  [[nodiscard]] SubPool* Find(const std::string& path) const;

 protected:
  void OnInit() override {}
  void OnRelease() override {}

 private:
  ObjCallbackPtr Load(const std::string& path, Loaded callBack, bool async);
  SubPool& GetOrAdd(const std::string& path);

  std::unordered_map<std::string, std::shared_ptr<SubPool>> _poolDic;
};

}  // namespace Framework::Pool
