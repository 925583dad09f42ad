#pragma once
// Positions of records by name, the last record of a name winning. The names stay in the
// records: the index keeps only their hashes and positions, and asks for a record's name
// when a hash matches, so it never holds a copy of a name nor a view that could go stale.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hoard {

class NameIndex {
 public:
  // Room for `count` names, so entering them never grows the table.
  void Reserve(std::size_t count) {
    if (slots_.size() < count * 2) Rehash(std::bit_ceil(std::max<std::size_t>(16, count * 2)));
  }

  // Enters the record at `at`, named `name`. `nameAt(i)` points to the name of the record at
  // i, or is null when there is none (the records may have changed since).
  template <class NameAt>
  void Set(std::string_view name, std::size_t at, const NameAt& nameAt) {
    if ((used_ + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(16, slots_.size() * 2));
    const std::uint32_t hash = HashOf(name);
    Slot& slot = slots_[Probe(name, hash, nameAt)];
    if (slot.at == kEmpty) ++used_;
    slot = {hash, static_cast<std::uint32_t>(at)};
  }

  // The position last entered under `name`, when its record still bears that name.
  template <class NameAt>
  [[nodiscard]] std::optional<std::size_t> Find(std::string_view name, const NameAt& nameAt) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[Probe(name, HashOf(name), nameAt)];
    if (slot.at == kEmpty) return std::nullopt;
    return slot.at;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t at = kEmpty;
  };
  static std::uint32_t HashOf(std::string_view name) {
    const std::size_t h = std::hash<std::string_view>{}(name);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }
  template <class NameAt>
  [[nodiscard]] std::size_t Probe(std::string_view name, std::uint32_t hash, const NameAt& nameAt) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.at == kEmpty) return i;
      if (slot.hash != hash) continue;
      if (const std::string* known = nameAt(slot.at); known && *known == name) return i;
    }
  }
  void Rehash(std::size_t capacity) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    const std::size_t mask = capacity - 1;
    for (const Slot& moving : old) {
      if (moving.at == kEmpty) continue;
      std::size_t i = moving.hash & mask;
      while (slots_[i].at != kEmpty) i = (i + 1) & mask;
      slots_[i] = moving;
    }
  }

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t used_ = 0;
};

}  // namespace hoard
