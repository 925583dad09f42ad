#pragma once
// A flat hash index from path text to a number: keys live in one arena and the table is one
// array, so building it from a manifest of hundreds of thousands of assets costs a few
// allocations rather than one per path.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hoard {

class PathIndex {
 public:
  void Clear();
  // Room for `count` keys of `bytes` in total, so building allocates once.
  void Reserve(std::size_t count, std::size_t bytes);
  // Adds the key, or gives a known key the new value.
  void Set(std::string_view key, std::int32_t value);
  // The index anew from `keys` laid end to end in one text (key k ends at ends[k]) with
  // their values, as Clear and Set of each in order would make it, but looking ahead so the
  // table's memory is on its way before each key needs it.
  void Assign(std::string keys, std::span<const std::uint32_t> ends, std::span<const std::int32_t> values);
  [[nodiscard]] const std::int32_t* Find(std::string_view key) const;
  [[nodiscard]] bool Contains(std::string_view key) const { return Find(key) != nullptr; }
  [[nodiscard]] std::size_t size() const { return order_.size(); }
  [[nodiscard]] bool empty() const { return order_.empty(); }
  // Keys in the order they were first added.
  [[nodiscard]] std::vector<std::string_view> Keys() const;

 private:
  // 16 bytes, so a probe usually stays within one cache line.
  struct Slot {
    static constexpr std::uint32_t kUnused = 0xFFFFFFFF;
    std::uint32_t hash = 0;
    std::uint32_t offset = kUnused;
    std::uint32_t length = 0;
    std::int32_t value = 0;
    [[nodiscard]] bool used() const { return offset != kUnused; }
  };
  [[nodiscard]] static std::uint32_t HashOf(std::string_view key);
  [[nodiscard]] std::size_t Probe(std::string_view key, std::uint32_t hash) const;
  [[nodiscard]] std::string_view KeyOf(const Slot& slot) const { return {arena_.data() + slot.offset, slot.length}; }
  [[nodiscard]] std::string_view KeyAt(std::size_t k, std::span<const std::uint32_t> ends) const {
    const std::uint32_t begin = k == 0 ? 0 : ends[k - 1];
    return {arena_.data() + begin, ends[k] - begin};
  }
  void Rehash(std::size_t capacity);

  std::string arena_;
  std::vector<Slot> slots_;           // a power of two long, at most half full
  std::vector<std::uint32_t> order_;  // slot of each key, in insertion order
};

}  // namespace hoard
