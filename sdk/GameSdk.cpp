#include "sdk/GameSdk.h"

#include "sdk/DeviceUtil.h"
#include "sdk/FirebaseSdk.h"

namespace Framework::Sdk {

void GameSdk::Init(std::string_view /*callbackObjName*/) {
  Singleton::Init();
  FirebaseSdk::Instance().Init();
}

// The services answer through handlers of their own here; no callback object is needed.
void GameSdk::InitCallbackObj(std::string_view /*callbackObjName*/) {}

void GameSdk::Release() { Singleton::Release(); }

std::string GameSdk::GetMachineInformation() const { return Utility::DeviceUtil::GetMachineInformation(); }

std::string GameSdk::GetOsInfo() const { return Utility::DeviceUtil::GetAndroidInfo(); }

}  // namespace Framework::Sdk
