#pragma once
// What the machine tells about itself: its name, model, operating system, an identifier
// for this app on this machine, and the hardware addresses of its network interfaces.
#include <string>
#include <string_view>
#include <vector>

namespace Stage {

// The processor and memory of the machine, as the hardware score reads them; -1 (or an
// empty name) where the system does not tell.
struct DeviceFigures {
  std::string processorName;
  int processorCount = -1;
  int processorFrequencyMHz = -1;
  int systemMemoryMB = -1;
};

// The figures found in the text of /proc/cpuinfo: the first model name and the highest
// "cpu MHz" (whole megahertz), for machines whose frequency is not under cpufreq.
struct CpuInfoText {
  std::string modelName;
  int highestMHz = -1;
};
[[nodiscard]] CpuInfoText ParseCpuInfo(std::string_view text);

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
  // The processor (name, online cores, highest rated frequency) and the system memory.
  [[nodiscard]] static DeviceFigures figures();
};

}  // namespace Stage
