#pragma once
// The device described to the scripts as small JSON texts.
#include <string>

#include "stage/reflect/TypeRegistry.h"

namespace Framework::Utility {

class DeviceUtil {
 public:
  struct OsInfo {
    std::string deviceId;
    std::string macAddress;
    std::string platform;
    static void Reflect(Stage::StructBuilder<OsInfo>& t) {
      t.Field("deviceId", &OsInfo::deviceId)
          .Field("macAddress", &OsInfo::macAddress)
          .Field("platform", &OsInfo::platform);
    }
  };

  struct DeviceInfo {
    std::string deviceName;
    std::string deviceType;
    std::string deviceVersion;
    static void Reflect(Stage::StructBuilder<DeviceInfo>& t) {
      t.Field("deviceName", &DeviceInfo::deviceName)
          .Field("deviceType", &DeviceInfo::deviceType)
          .Field("deviceVersion", &DeviceInfo::deviceVersion);
    }
  };

  // {"deviceName": host name, "deviceType": model, "deviceVersion": operating system}
  [[nodiscard]] static std::string GetMachineInformation();
  // {"deviceId": id, "macAddress": the same id, "platform": "Android"}
  [[nodiscard]] static std::string GetAndroidInfo();
  // The desktop form: both ids the first hardware address of the machine, "pc".
  [[nodiscard]] static OsInfo GetInfo();
};

}  // namespace Framework::Utility
