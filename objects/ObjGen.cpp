#include "objects/ObjGen.h"

#include "assets/service/Assets.h"
#include "stage/assets/AssetType.h"
#include "stage/core/Destroy.h"
#include "stage/log/Log.h"
#include "stage/scene/Template.h"

namespace Framework::Pool {

ObjCallbackPtr ObjGen::LoadSync(const std::string& path, Loaded callBack) {
  auto ticket = ObjCallback::Gen(path);
  hoard::AssetRequestPtr request = hoard::Assets::LoadAsset(path, Stage::AssetType::Of<Stage::Template>());
  if (!request) {
    Stage::Log::Error("ObjGen: no request for " + path);
    return ticket;
  }
  _pending.insert(ticket);
  std::weak_ptr<ObjCallback> weakTicket = ticket;
  request->AddCompleted([this, weakTicket, callBack = std::move(callBack)](hoard::AssetRequest& done) {
    auto held = weakTicket.lock();
    const bool wanted = held && _pending.erase(held) > 0;
    const auto* original = dynamic_cast<const Stage::Template*>(done.asset.get());
    if (!original) {
      // A failed request was given back by the service already.
      Stage::Log::Error("ObjGen: " + (held ? held->Path() : done.url) + " is no template" +
                        (done.hasError() ? ": " + done.error() : std::string()));
      if (!done.hasError()) done.Release();
      return;
    }
    if (!wanted) {
      // Unloaded before it came: nothing is made and the reference goes back at once.
      done.Release();
      return;
    }
    Stage::SceneObject& obj = Stage::Instantiate(*original);
    held->SetObj(&obj);
    std::weak_ptr<hoard::AssetRequest> weakRequest = done.shared_from_this();
    held->SetCallBack([weakRequest] {
      if (auto r = weakRequest.lock()) hoard::Assets::UnloadAsset(r);
    });
    if (callBack) callBack(obj);
  });
  return ticket;
}

void ObjGen::UnLoad(const ObjCallbackPtr& objCallback) {
  if (!objCallback) return;
  if (_pending.erase(objCallback) > 0) return;
  Stage::SceneObject* obj = objCallback->Obj();
  if (!obj) return;
  // Once only: a second unload of the same ticket finds no callback and no instance.
  if (auto release = objCallback->CallBack()) {
    objCallback->SetCallBack(nullptr);
    release();
  }
  objCallback->SetObj(nullptr);
  Stage::Destroy(*obj);
}

}  // namespace Framework::Pool
