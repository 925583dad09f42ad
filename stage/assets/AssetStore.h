#pragma once
// Where asset files come from: a zip archive (a bundle) or a folder (development mode).
// Names are asset paths inside the content tree ("Assets/Res/0_basic/a.png"). Reads are safe
// from any thread; everything else of a store is fixed once it is open.
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace Stage {

// A share of an operation's progress: Set(0..1) moves the target from `from` to `to`.
struct ProgressSpan {
  std::atomic<float>* target = nullptr;
  float from = 0;
  float to = 1;
  void Set(float fraction) const {
    if (target) target->store(from + (to - from) * fraction, std::memory_order_relaxed);
  }
};

class AssetStore {
 public:
  virtual ~AssetStore() = default;

  // For messages: "bundle \"ui.bundle\"", "folder \"/content\"".
  [[nodiscard]] virtual const std::string& label() const = 0;
  // The entry `name` refers to: its full name, or in an archive a file name ("a.png") that only
  // one entry has. Empty with `error` set when there is none or the name is refused.
  [[nodiscard]] virtual std::string Find(std::string_view name, std::string& error) const = 0;
  [[nodiscard]] virtual bool Contains(std::string_view name) const = 0;
  [[nodiscard]] virtual std::vector<std::string> Names() const = 0;
  // Reads a whole entry found by Find; `progress` moves as bytes arrive.
  virtual bool Read(std::string_view entry, std::string& bytes, std::string& error,
                    ProgressSpan progress = {}) const = 0;
};

}  // namespace Stage
