#pragma once
// What the machine tells about itself: its name, model, operating system, an identifier
// for this app on this machine, and the hardware addresses of its network interfaces.
#include <string>
#include <vector>

namespace Stage {

class Device {
 public:
  // The host name; "unknown" when none is set.
  [[nodiscard]] static std::string deviceName();
  // The hardware model (vendor and product as the firmware names them), else the machine type.
  [[nodiscard]] static std::string deviceModel();
  // Kernel name, release and version, as one line.
  [[nodiscard]] static std::string operatingSystem();
  // 32 hexadecimal digits, stable for this app on this machine. Derived from the machine's
  // own identifier, never the identifier itself, so it cannot be matched across apps.
  [[nodiscard]] static std::string deviceUniqueIdentifier();
  // "aa:bb:cc:dd:ee:ff" of each interface with a non-zero hardware address, by interface name.
  [[nodiscard]] static std::vector<std::string> physicalAddresses();
};

}  // namespace Stage
