#pragma once
// Lends one string builder per thread, so short-lived texts reuse their buffer.
#include <string>

namespace Framework::OptimizerExt {

class StringBuilderCache {
 public:
  static constexpr std::size_t MAX_BUILDER_SIZE = 512;

  // This thread's cached builder when it holds `capacity`, emptied; else a new one.
  [[nodiscard]] static std::string Acquire(std::size_t capacity = 16);
  // Keeps the builder for this thread when its capacity is at most 512; drops larger ones.
  static void Release(std::string builder);
  [[nodiscard]] static std::string GetStringAndRelease(std::string builder);
  // Whether this thread holds a cached builder.
  [[nodiscard]] static bool HasCached();
};

}  // namespace Framework::OptimizerExt
