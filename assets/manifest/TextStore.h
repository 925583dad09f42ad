#pragma once
// Texts kept in a few large blocks instead of one allocation each. A kept text never moves:
// its view stays valid as long as the store.
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace hoard {

class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Room for `bytes` more in one block, so that many texts cost one allocation.
  void Reserve(std::size_t bytes);
  [[nodiscard]] std::string_view Keep(std::string_view text);

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  std::vector<Block> blocks_;
};

}  // namespace hoard
