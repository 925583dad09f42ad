/*
 * Answers from POSIX calls and from small text files that Linux exposes under /sys and /etc.
 * FirstLine yields an empty string for a file it cannot read, and the callers take that as the
 * signal to try their next source or skip the entry.
 */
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
