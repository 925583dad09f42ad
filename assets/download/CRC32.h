#pragma once
// CRC-32 as zip and PNG compute it: reflected polynomial 0xEDB88320, start value 0xFFFFFFFF,
// final value inverted. A hash object fed block by block, and one-call forms. The default
// polynomial runs on libdeflate's arithmetic; any other polynomial on a table built bit by bit.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace hoard {

class CRC32 {
 public:
  static constexpr std::uint32_t DefaultPolynomial = 0xEDB88320u;
  static constexpr std::uint32_t DefaultSeed = 0xFFFFFFFFu;
  static constexpr int HashSize = 32;
  using Table = std::array<std::uint32_t, 256>;

  CRC32();
  CRC32(std::uint32_t polynomial, std::uint32_t seed);

  // The hash object's three steps: start over, feed a block, take the 4 bytes of the
  // finished value (most significant first).
  void Initialize();
  void HashCore(std::span<const std::uint8_t> block);
  [[nodiscard]] std::array<std::uint8_t, 4> HashFinal();
  // Initialize, one block, HashFinal.
  [[nodiscard]] std::array<std::uint8_t, 4> ComputeHash(std::span<const std::uint8_t> bytes);

  [[nodiscard]] static std::uint32_t Compute(std::span<const std::uint8_t> bytes);
  [[nodiscard]] static std::uint32_t Compute(std::uint32_t seed, std::span<const std::uint8_t> bytes);
  [[nodiscard]] static std::uint32_t Compute(std::uint32_t polynomial, std::uint32_t seed,
                                             std::span<const std::uint8_t> bytes);

  // Eight shifts per entry, XOR with the polynomial when the low bit is 1.
  [[nodiscard]] static Table InitializeTable(std::uint32_t polynomial);
  // The default polynomial's table, built once and shared.
  [[nodiscard]] static const Table& DefaultTable();

 private:
  // The CRC register after `bytes`, starting from `seed` (not inverted).
  [[nodiscard]] static std::uint32_t CalculateHash(const Table* table, std::uint32_t seed,
                                                   std::span<const std::uint8_t> bytes);

  std::shared_ptr<const Table> _table;  // null: the default polynomial
  std::uint32_t _seed;
  std::uint32_t _hash;
};

}  // namespace hoard
