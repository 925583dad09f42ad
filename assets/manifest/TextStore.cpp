/*
 * Appends texts to the last block and opens a new one when they do not fit; blocks are never
 * resized, so views survive growth of `blocks_`, which moves only the owning pointers.
 */
#include "assets/manifest/TextStore.h"

#include <algorithm>
#include <cstring>

namespace hoard {

void TextStore::Reserve(std::size_t bytes) {
  if (!blocks_.empty() && blocks_.back().size - blocks_.back().used >= bytes) return;
  blocks_.push_back({std::make_unique_for_overwrite<char[]>(bytes), bytes, 0});
}

std::string_view TextStore::Keep(std::string_view text) {
  if (text.empty()) return {};
  // A text over 4096 bytes gets a block of exactly its size.
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < text.size())
    Reserve(std::max<std::size_t>(text.size(), 4096));
  Block& block = blocks_.back();
  char* at = block.bytes.get() + block.used;
  std::memcpy(at, text.data(), text.size());
  block.used += text.size();
  return {at, text.size()};
}

}  // namespace hoard
