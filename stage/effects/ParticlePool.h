#pragma once
// The living particles of one emitter, packed at the front of storage sized once for the
// emitter's most particles: births and deaths in a frame never allocate.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "stage/math/Color.h"
#include "stage/math/Vector.h"

namespace Stage {

struct Particle {
  Vector3 position;  // in the emitter's simulation space
  Vector3 velocity;  // units a second
  Color startColor = Color::white();
  float startSize = 1;
  float age = 0;  // seconds lived
  float lifetime = 1;
};

class ParticlePool {
 public:
  // Room for `capacity` particles; the living ones beyond it go (the latest born first).
  void Reserve(std::size_t capacity) {
    if (capacity < count_) count_ = capacity;
    if (records_.size() != capacity) {
      records_.resize(capacity);
      records_.shrink_to_fit();
    }
  }
  [[nodiscard]] std::size_t capacity() const { return records_.size(); }
  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool full() const { return count_ == records_.size(); }

  // A new particle's record to fill, or null when the pool is full.
  Particle* Add() { return count_ < records_.size() ? &records_[count_++] : nullptr; }
  // The last living particle takes the place of the one at `index`.
  void Remove(std::size_t index) {
    if (index >= count_) return;
    records_[index] = records_[--count_];
  }
  // Keeps the first `count` living particles.
  void Truncate(std::size_t count) { count_ = std::min(count, count_); }
  void Clear() { count_ = 0; }

  [[nodiscard]] std::span<Particle> living() { return {records_.data(), count_}; }
  [[nodiscard]] std::span<const Particle> living() const { return {records_.data(), count_}; }

 private:
  std::vector<Particle> records_;
  std::size_t count_ = 0;
};

}  // namespace Stage
