#pragma once
// Random helpers over the engine's shared generator, so a seed replays them.
#include <vector>

#include "stage/random/Random.h"

namespace Game::Korrow {

class RandomUtil {
 public:
  // The same elements in random order; `list` is left empty.
  template <class T>
  [[nodiscard]] static std::vector<T> RandomList(std::vector<T>& list) {
    std::vector<T> result;
    result.reserve(list.size());
    while (!list.empty()) {
      const auto i = static_cast<std::size_t>(Stage::Random::Range(0, static_cast<int>(list.size())));
      result.push_back(std::move(list[i]));
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return result;
  }
};

}  // namespace Game::Korrow
