#pragma once
// Message ids of the scripts' exchanges, made from message names.
#include <array>
#include <cstdint>
#include <string_view>

namespace Framework::Net {

class NetUtil {
 public:
  // The reflected CRC-32 table (polynomial 0xEDB88320).
  static const std::array<std::uint32_t, 256> g_Crc32Table;

  // Over the name's UTF-16 code units: the first (up to) four loaded into the register by
  // position, the rest shifted through the table most significant byte first. "" gives 1.
  // Not a standard CRC-32 of the name; the server side computes it the same way.
  [[nodiscard]] static std::uint32_t MsgName2MsgId(std::string_view name);
};

}  // namespace Framework::Net
