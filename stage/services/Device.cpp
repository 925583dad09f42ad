#include "stage/services/Device.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Stage {
namespace {

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (in) std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

// FNV-1a, 64 bits, with two seeds for 128 bits of output.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t seed) {
  std::uint64_t hash = seed;
  for (const char c : text) {
    // The cast keeps bytes above 0x7f from being sign-extended, which would flip the upper hash
    // bits where char is signed.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

std::string Hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the last digit backwards and keeps leading zeros: 0x2f becomes fourteen zeros and
  // "2f". The fixed width makes two hashes exactly 32 digits.
  for (int i = 15; i >= 0; --i, value >>= 4) out[static_cast<std::size_t>(i)] = kDigits[value & 0xf];
  return out;
}

}  // namespace

std::string Device::deviceName() {
  std::array<char, 256> name{};
  // One byte is held back so the zeroed array still ends the string if a long name is cut without
  // a terminator.
  if (::gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "unknown";
  return name.data();
}

std::string Device::deviceModel() {
  const std::filesystem::path dmi = "/sys/devices/virtual/dmi/id";
  const std::string vendor = FirstLine(dmi / "sys_vendor");
  const std::string product = FirstLine(dmi / "product_name");
  if (!product.empty()) return vendor.empty() ? product : vendor + " " + product;
  utsname u{};
  if (::uname(&u) == 0) return u.machine;
  return "unknown";
}

std::string Device::operatingSystem() {
  utsname u{};
  if (::uname(&u) != 0) return "unknown";
  return std::string(u.sysname) + " " + u.release + " " + u.version;
}

std::string Device::deviceUniqueIdentifier() {
  std::string machine = FirstLine("/etc/machine-id");
  if (machine.empty()) machine = FirstLine("/var/lib/dbus/machine-id");
  // With neither file readable the identifier follows the host name, and so changes when the host
  // is renamed.
  if (machine.empty()) machine = deviceName();
  // The prefix and both seeds are part of the result: changing one gives existing machines a new
  // identifier.
  const std::string keyed = "korrow-device:" + machine;
  return Hex(Fnv1a(keyed, 0xcbf29ce484222325ULL)) + Hex(Fnv1a(keyed, 0x84222325cbf29ce4ULL));
}

std::vector<std::string> Device::physicalAddresses() {
  std::vector<std::filesystem::path> interfaces;
  std::error_code error;
  // With the error code, a missing directory gives an empty loop instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error))
    interfaces.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the result stable between calls.
  std::ranges::sort(interfaces);
  std::vector<std::string> out;
  for (const auto& path : interfaces) {
    const std::string address = FirstLine(path / "address");
    // The loopback interface reports all zeros.
    if (address.empty() || address == "00:00:00:00:00:00") continue;
    out.push_back(address);
  }
  return out;
}

}  // namespace Stage

namespace Stage {

CpuInfoText ParseCpuInfo(std::string_view text) {
  CpuInfoText out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view key = line.substr(0, colon), value = line.substr(colon + 1);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if ((key == "model name" || key == "Processor" || key == "Hardware") && out.modelName.empty()) {
      out.modelName = std::string(value);
    } else if (key == "cpu MHz") {
      double mhz = 0;
      try {
        mhz = std::stod(std::string(value));
      } catch (const std::exception&) {
        continue;
      }
      if (mhz > out.highestMHz) out.highestMHz = static_cast<int>(mhz);
    }
  }
  return out;
}

DeviceFigures Device::figures() {
  DeviceFigures out;
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (online > 0) out.processorCount = static_cast<int>(online);
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0)
    out.systemMemoryMB = static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));

  std::ifstream in("/proc/cpuinfo");
  std::string text, line;
  while (std::getline(in, line)) text += line + '\n';
  const CpuInfoText cpu = ParseCpuInfo(text);
  out.processorName = cpu.modelName;
  // The rated top frequency where cpufreq tells it; the current one otherwise.
  const std::string maxKHz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  long long khz = 0;
  try {
    if (!maxKHz.empty()) khz = std::stoll(maxKHz);
  } catch (const std::exception&) {
    khz = 0;
  }
  out.processorFrequencyMHz = khz > 0 ? static_cast<int>(khz / 1000) : cpu.highestMHz;
  return out;
}

}  // namespace Stage
