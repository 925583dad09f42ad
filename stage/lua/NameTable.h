#pragma once
// Values found by the address of a Lua string, for member look-ups on every field read. The
// strings must be kept alive by the state for as long as the table is used (the names are
// keys of a class's members table): a live string's address then names that string alone,
// so a hit is always right, and a miss only means "ask the members table".
#include <bit>
#include <cstdint>
#include <vector>

namespace Stage::Lua {

template <class V>
class NameTable {
 public:
  void Insert(const void* name, V* value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    Place(name, value);
    ++count_;
  }
  [[nodiscard]] V* Find(const void* name) const {
    if (!name || slots_.empty()) return nullptr;
    for (std::size_t i = Home(name);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.name == name) return s.value;
      if (!s.name) return nullptr;
    }
  }

 private:
  struct Slot {
    const void* name = nullptr;
    V* value = nullptr;
  };
  [[nodiscard]] std::size_t Home(const void* name) const {
    // Fibonacci hashing of the address: allocations are aligned, so the low bits say little.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(name) * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  void Place(const void* name, V* value) {
    std::size_t i = Home(name);
    while (slots_[i].name && slots_[i].name != name) i = (i + 1) & mask_;
    slots_[i] = {name, value};
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t size = old.empty() ? 16 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    shift_ = 64 - std::countr_zero(size);
    for (const Slot& s : old)
      if (s.name) Place(s.name, s.value);
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  std::size_t mask_ = 0;
  int shift_ = 64;
};

}  // namespace Stage::Lua
