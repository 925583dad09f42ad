/*
 * A hash table with linear probing over a power-of-two array: each used slot holds a key's hash,
 * the place of its text in arena_ and its value. Set, Assign and Find share Probe, which gives the
 * key's slot or the free slot where it belongs. order_ remembers slot numbers by insertion, so
 * Rehash has to rewrite it whenever slots move.
 */
#include "assets/service/PathIndex.h"

#include <algorithm>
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

// Needs a table with at least one free slot, since that is what ends the search for an unknown
// key.
std::size_t PathIndex::Probe(std::string_view key, std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (!slot.used() || (slot.hash == hash && KeyOf(slot) == key)) return i;
  }
}

void PathIndex::Set(std::string_view key, std::int32_t value) {
  // Growing comes before probing, as it would make the found position stale. With 16 slots the
  // eighth key still fits (8 * 2 = 16); the next Set doubles the table to 32, even for a known
  // key.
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

void PathIndex::Assign(std::string keys, std::span<const std::uint32_t> ends, std::span<const std::int32_t> values) {
  Clear();
  const std::size_t count = std::min(ends.size(), values.size());
  arena_ = std::move(keys);
  order_.reserve(count);
  // order_ is empty here, so this only lays out blank slots, enough that none move during the loop
  // below.
  Rehash(std::bit_ceil(std::max<std::size_t>(16, count * 2)));
  std::vector<std::uint32_t> hashes(count);
  for (std::size_t k = 0; k < count; ++k) hashes[k] = HashOf(KeyAt(k, ends));
  const std::size_t mask = slots_.size() - 1;
  // Far enough ahead that a slot's line arrives from memory before its key is entered.
  constexpr std::size_t kAhead = 16;
  for (std::size_t k = 0; k < count; ++k) {
    if (k + kAhead < count) __builtin_prefetch(&slots_[hashes[k + kAhead] & mask], 1);
    const std::string_view key = KeyAt(k, ends);
    Slot& slot = slots_[Probe(key, hashes[k])];
    if (!slot.used()) {
      slot = {hashes[k], static_cast<std::uint32_t>(key.data() - arena_.data()), static_cast<std::uint32_t>(key.size()),
              values[k]};
      order_.push_back(static_cast<std::uint32_t>(&slot - slots_.data()));
    } else {
      slot.value = values[k];
    }
  }
}

// The pointer leads into slots_, so it lasts only until the table is rehashed, cleared or assigned
// anew.
const std::int32_t* PathIndex::Find(std::string_view key) const {
  if (slots_.empty()) return nullptr;
  const Slot& slot = slots_[Probe(key, HashOf(key))];
  return slot.used() ? &slot.value : nullptr;
}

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
  for (auto& at : order_) {
    const Slot& moving = old[at];
    // The keys are known to differ, so no text is compared. Hash 21 has its home at 5 among 16
    // slots and at 21 among 32.
    std::size_t i = moving.hash & mask;
    while (slots_[i].used()) i = (i + 1) & mask;
    slots_[i] = moving;
    at = static_cast<std::uint32_t>(i);
  }
}

}  // namespace hoard
