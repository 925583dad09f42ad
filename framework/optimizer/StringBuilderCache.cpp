/*
 * Passes one string buffer back and forth per thread: Acquire moves it out of the cache and
 * Release moves it back in.
 */
#include "framework/optimizer/StringBuilderCache.h"

#include <optional>

namespace Framework::OptimizerExt {
namespace {
thread_local std::optional<std::string> _cache = std::string{};
}

std::string StringBuilderCache::Acquire(std::size_t capacity) {
  if (_cache && _cache->capacity() >= capacity) {
    std::string builder = std::move(*_cache);
    // A moved-from string would still count as cached, so the slot is emptied explicitly.
    _cache.reset();
    builder.clear();
    return builder;
  }
  std::string builder;
  builder.reserve(capacity);
  return builder;
}

void StringBuilderCache::Release(std::string builder) {
  if (builder.capacity() <= MAX_BUILDER_SIZE) _cache = std::move(builder);
}

std::string StringBuilderCache::GetStringAndRelease(std::string builder) {
  // Copied rather than moved, so the builder keeps its buffer for the cache.
  std::string text = builder;
  Release(std::move(builder));
  return text;
}

bool StringBuilderCache::HasCached() { return _cache.has_value(); }

}  // namespace Framework::OptimizerExt
