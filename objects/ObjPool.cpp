/*
 * Serves a load from the first of three sources that fits: an idle instance, a copy of a template
 * already loaded, or a place in the queue for the template request. The pool keeps one SubPool per
 * path and gives it two hooks that move instances between the used and unused roots. A ticket ties
 * the steps together: Load records it, Deliver puts the instance on it, and UnLoad uses it to
 * bring that instance back to the idle list.
 */
#include "objects/ObjPool.h"

#include <algorithm>

#include "assets/service/Assets.h"
#include "stage/assets/AssetType.h"
#include "stage/log/Log.h"
#include "stage/scene/Template.h"

namespace Framework::Pool {

void ObjPool::Reflect(Stage::TypeBuilder<ObjPool>& t) {
  t.Base<Stage::Behaviour>().Field("unusedRoot", &ObjPool::unusedRoot).Field("usedRoot", &ObjPool::usedRoot);
}

ObjPool::SubPool::SubPool(std::string path, Loaded onObjLoaded, Loaded onObjUnload)
    : _path(std::move(path)), _onObjLoaded(std::move(onObjLoaded)), _onObjUnload(std::move(onObjUnload)) {}

// Instances destroyed while idle keep their entry until Load pops it, so only live references
// count: three entries with one destroyed give 2.
std::size_t ObjPool::SubPool::IdleCount() const {
  return static_cast<std::size_t>(std::count_if(_objList.begin(), _objList.end(), [](const auto& o) { return !!o; }));
}

void ObjPool::SubPool::Deliver(const ObjCallbackPtr& ticket, Stage::SceneObject& obj, const Loaded& callBack) {
  // The ticket gets its instance before the callback runs, so a callback that unloads the ticket
  // finds something to give back.
  ticket->SetObj(&obj);
  if (callBack) callBack(obj);
}

ObjCallbackPtr ObjPool::SubPool::Load(Loaded callBack, bool async) {
  auto ticket = ObjCallback::Gen(_path);
  // UnLoad and OnTemplateLoaded honour only recorded tickets. The key alone matters; the bool is
  // never read.
  _loadingDic[ticket] = true;

  // Last in, first out; an idle instance destroyed meanwhile is skipped.
  while (!_objList.empty()) {
    Stage::Ref<Stage::SceneObject> idle = _objList.back();
    _objList.pop_back();
    if (!idle) continue;
    if (_onObjLoaded) _onObjLoaded(*idle);
    Deliver(ticket, *idle, callBack);
    return ticket;
  }

  if (_request && _request->isDone()) {
    if (Stage::SceneObject* obj = GenNewObj(_request)) Deliver(ticket, *obj, callBack);
    return ticket;
  }

  // The template is still on its way: this load waits for it as the first one does.
  _waiting.emplace_back(ticket, std::move(callBack));
  // One completion answers the whole queue, so three loads made before the template arrives share
  // one request and get three instances.
  if (_request) return ticket;

  const auto type = Stage::AssetType::Of<Stage::Template>();
  _request = async ? hoard::Assets::LoadAssetAsync(_path, type) : hoard::Assets::LoadAsset(_path, type);
  if (!_request) {
    Stage::Log::Error("ObjPool: no request for " + _path);
    _waiting.clear();
    return ticket;
  }
  // The request holds this handler and the sub-pool holds the request; a shared pointer here would
  // let the two keep each other alive.
  std::weak_ptr<SubPool> self = weak_from_this();
  _request->AddCompleted([self](hoard::AssetRequest& request) {
    if (auto pool = self.lock()) pool->OnTemplateLoaded(request);
  });
  return ticket;
}

void ObjPool::SubPool::OnTemplateLoaded(hoard::AssetRequest& request) {
  // A callback run below may call UnLoad, which erases from _waiting, so the loop walks a list of
  // its own.
  auto waiting = std::move(_waiting);
  _waiting.clear();
  if (!dynamic_cast<const Stage::Template*>(request.asset.get())) {
    // Nothing to copy: no load is answered, and the next load of the path asks again. A
    // failed request was given back by the service already.
    Stage::Log::Error("ObjPool: " + _path + " is no template" +
                      (request.hasError() ? ": " + request.error() : std::string()));
    if (!request.hasError() && _request) hoard::Assets::UnloadAsset(_request);
    _request.reset();
    return;
  }
  for (const auto& [ticket, callBack] : waiting) {
    // This also catches a ticket unloaded by an earlier callback of this same loop: UnLoad can't
    // reach the moved list, but it does erase the record.
    if (!_loadingDic.contains(ticket)) continue;  // unloaded before the template came
    if (Stage::SceneObject* obj = GenNewObj(_request)) Deliver(ticket, *obj, callBack);
  }
}

void ObjPool::SubPool::UnLoad(const ObjCallbackPtr& objCallback) {
  if (!objCallback) return;
  if (_loadingDic.erase(objCallback) == 0) return;
  std::erase_if(_waiting, [&](const auto& entry) { return entry.first == objCallback; });
  Stage::SceneObject* obj = objCallback->Obj();
  // Null for a load cancelled while waiting and for an instance destroyed elsewhere; neither
  // leaves anything to reuse.
  if (!obj) return;
  _objList.emplace_back(obj);
  if (_onObjUnload) _onObjUnload(*obj);
}

Stage::SceneObject* ObjPool::SubPool::GenNewObj(const hoard::AssetRequestPtr& request) {
  const auto* original = request ? dynamic_cast<const Stage::Template*>(request->asset.get()) : nullptr;
  if (!original) return nullptr;
  Stage::SceneObject& obj = Stage::Instantiate(*original);
  if (_onObjLoaded) _onObjLoaded(obj);
  return &obj;
}

void ObjPool::SubPool::Release() {
  _waiting.clear();
  if (_request) hoard::Assets::UnloadAsset(_request);
  _request.reset();
}

ObjCallbackPtr ObjPool::LoadSync(const std::string& path, Loaded callBack) {
  return Load(path, std::move(callBack), false);
}
ObjCallbackPtr ObjPool::LoadAsync(const std::string& path, Loaded callBack) {
  return Load(path, std::move(callBack), true);
}

ObjPool::SubPool& ObjPool::GetOrAdd(const std::string& path) {
  auto& pool = _poolDic[path];
  if (!pool) {
    Stage::Ref<ObjPool> self(this);
    auto reparent = [self](bool used) {
      return [self, used](Stage::SceneObject& obj) {
        if (!self) return;
        // The root is read on each call, not when the hook is made, so a root assigned after the
        // sub-pool was created still takes effect.
        obj.transform().SetParent(used ? self->usedRoot.get() : self->unusedRoot.get(), true);
      };
    };
    pool = std::make_shared<SubPool>(path, reparent(true), reparent(false));
  }
  return *pool;
}

ObjCallbackPtr ObjPool::Load(const std::string& path, Loaded callBack, bool async) {
  if (!callBack) Stage::Log::Warning("ObjPool: a load of " + path + " without a callback hands its instance to no one");
  return GetOrAdd(path).Load(std::move(callBack), async);
}

void ObjPool::UnLoad(const ObjCallbackPtr& objCallback) {
  if (!objCallback) return;
  GetOrAdd(objCallback->Path()).UnLoad(objCallback);
}

ObjPool::SubPool* ObjPool::Find(const std::string& path) const {
  auto it = _poolDic.find(path);
  return it == _poolDic.end() ? nullptr : it->second.get();
}

}  // namespace Framework::Pool
