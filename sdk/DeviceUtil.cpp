/*
 * Gathers facts from Stage::Device into small structs; the two text forms are serialised through
 * the structs' Reflect field lists, while GetInfo returns its struct directly.
 */
#include "sdk/DeviceUtil.h"

#include "stage/reflect/ValueJson.h"
#include "stage/services/Device.h"

namespace Framework::Utility {

std::string DeviceUtil::GetMachineInformation() {
  const DeviceInfo info{.deviceName = Stage::Device::deviceName(),
                        .deviceType = Stage::Device::deviceModel(),
                        .deviceVersion = Stage::Device::operatingSystem()};
  return Stage::ToJson(info).dump();
}

std::string DeviceUtil::GetAndroidInfo() {
  const std::string id = Stage::Device::deviceUniqueIdentifier();
  const OsInfo info{.deviceId = id, .macAddress = id, .platform = "Android"};
  return Stage::ToJson(info).dump();
}

DeviceUtil::OsInfo DeviceUtil::GetInfo() {
  const auto addresses = Stage::Device::physicalAddresses();
  // A machine may report no hardware address; front() on an empty list is undefined, so both ids
  // become empty strings then.
  const std::string address = addresses.empty() ? std::string() : addresses.front();
  return OsInfo{.deviceId = address, .macAddress = address, .platform = "pc"};
}

}  // namespace Framework::Utility
