#pragma once
// The game's entry to the platform services: started by the game manager before the Lua
// host, and the scripts' questions about the machine.
#include <string>
#include <string_view>

#include "framework/pattern/Singleton.h"

namespace Framework::Sdk {

class GameSdk : public Pattern::Singleton::Singleton<GameSdk> {
 public:
  using Singleton::Init;
  // The base's Init, then the analytics services' start. The game manager passes "GameManager".
  void Init(std::string_view callbackObjName);
  void InitCallbackObj(std::string_view callbackObjName);
  void Release() override;

  [[nodiscard]] std::string GetMachineInformation() const;
  [[nodiscard]] std::string GetOsInfo() const;

 private:
  friend class Pattern::Singleton::Singleton<GameSdk>;
  GameSdk() = default;
};

}  // namespace Framework::Sdk
