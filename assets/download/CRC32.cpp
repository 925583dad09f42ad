/*
 * Computes CRC-32 over blocks or in one call, with both ways going through `CalculateHash`. The
 * running register is kept uninverted between blocks, and only the finishing step inverts it. A
 * null table selects libdeflate, which is why no table is built for the default polynomial.
 */
#include "assets/download/CRC32.h"

#include <libdeflate.h>

namespace hoard {

CRC32::CRC32() : CRC32(DefaultPolynomial, DefaultSeed) {}

CRC32::CRC32(std::uint32_t polynomial, std::uint32_t seed) : _seed(seed), _hash(seed) {
  if (polynomial != DefaultPolynomial) _table = std::make_shared<const Table>(InitializeTable(polynomial));
}

void CRC32::Initialize() { _hash = _seed; }

void CRC32::HashCore(std::span<const std::uint8_t> block) { _hash = CalculateHash(_table.get(), _hash, block); }

std::array<std::uint8_t, 4> CRC32::HashFinal() {
  // The register itself is not changed, so more blocks can still be fed; a new hash needs
  // `Initialize` first.
  const std::uint32_t value = ~_hash;
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

std::array<std::uint8_t, 4> CRC32::ComputeHash(std::span<const std::uint8_t> bytes) {
  Initialize();
  HashCore(bytes);
  return HashFinal();
}

std::uint32_t CRC32::Compute(std::span<const std::uint8_t> bytes) { return Compute(DefaultSeed, bytes); }

std::uint32_t CRC32::Compute(std::uint32_t seed, std::span<const std::uint8_t> bytes) {
  return ~CalculateHash(nullptr, seed, bytes);
}

std::uint32_t CRC32::Compute(std::uint32_t polynomial, std::uint32_t seed, std::span<const std::uint8_t> bytes) {
  if (polynomial == DefaultPolynomial) return Compute(seed, bytes);
  const Table table = InitializeTable(polynomial);
  return ~CalculateHash(&table, seed, bytes);
}

CRC32::Table CRC32::InitializeTable(std::uint32_t polynomial) {
  Table table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t entry = i;
    // Entry 128 shifts down to 1 in seven rounds, and the eighth turns it into the polynomial
    // itself.
    for (int bit = 0; bit < 8; ++bit) entry = (entry & 1) ? (entry >> 1) ^ polynomial : entry >> 1;
    table[i] = entry;
  }
  return table;
}

const CRC32::Table& CRC32::DefaultTable() {
  static const Table table = InitializeTable(DefaultPolynomial);
  return table;
}

std::uint32_t CRC32::CalculateHash(const Table* table, std::uint32_t seed, std::span<const std::uint8_t> bytes) {
  if (!table) {
    // libdeflate takes and returns the inverted register.
    return ~libdeflate_crc32(~seed, bytes.data(), bytes.size());
  }
  std::uint32_t crc = seed;
  // The low byte of the register, mixed with the input byte, picks the entry that stands for eight
  // single-bit steps.
  for (const std::uint8_t b : bytes) crc = (*table)[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace hoard
