/*
 * Maps path text to numbers by open addressing with linear probing. Set appends a new key's bytes
 * to the arena and notes its slot in order_. Set and Find share Probe, which stops at the key or
 * at the first unused slot. Rehash moves the slots and rewrites order_ to match.
 */
#include "assets/service/PathIndex.h"

#include <bit>
#include <functional>

namespace hoard {

void PathIndex::Clear() {
  arena_.clear();
  slots_.clear();
  order_.clear();
}

void PathIndex::Reserve(std::size_t count, std::size_t bytes) {
  arena_.reserve(bytes);
  order_.reserve(count);
  if (slots_.size() < count * 2) Rehash(std::bit_ceil(count * 2));
}

std::uint32_t PathIndex::HashOf(std::string_view key) {
  const std::size_t h = std::hash<std::string_view>{}(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// Needs a power-of-two table with an unused slot, or the mask fails and a missing key loops
// forever.
std::size_t PathIndex::Probe(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used() || (slot.hash == hash && KeyOf(slot) == key)) return i;
  }
}

void PathIndex::Set(std::string_view key, std::int32_t value) {
  // Growing first keeps half the table free: with 8 keys in 16 slots, the next Set doubles it to
  // 32.
  if ((order_.size() + 1) * 2 > slots_.size()) Rehash(std::max<std::size_t>(16, slots_.size() * 2));
  const std::uint32_t hash = HashOf(key);
  const std::size_t at = Probe(key, hash);
  Slot& slot = slots_[at];
  if (!slot.used()) {
    slot = {hash, static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(key.size()), value};
    arena_.append(key);
    order_.push_back(static_cast<std::uint32_t>(at));
  } else {
    slot.value = value;
  }
}

const std::int32_t* PathIndex::Find(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[Probe(key, HashOf(key))];
  return slot.used() ? &slot.value : nullptr;
}

// The views point into the arena, so adding a key or clearing may invalidate them.
std::vector<std::string_view> PathIndex::Keys() const {
  std::vector<std::string_view> keys;
  keys.reserve(order_.size());
  for (auto at : order_) keys.push_back(KeyOf(slots_[at]));
  return keys;
}

void PathIndex::Rehash(std::size_t capacity) {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(capacity, Slot{});
  const std::size_t mask = capacity - 1;
  // Keys are already distinct, so the stored hash is enough to place them without comparing text.
  for (auto& at : order_) {
    const Slot& moving = old[at];
    std::size_t i = moving.hash & mask;
    while (slots_[i].used()) i = (i + 1) & mask;
    slots_[i] = moving;
    at = static_cast<std::uint32_t>(i);
  }
}

}  // namespace hoard
