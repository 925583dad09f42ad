/*
 * Maps layer numbers to names and back through one process-wide table, with every access to the
 * names made under its mutex.
 */
#include "stage/core/LayerMask.h"

#include <array>
#include <mutex>

namespace Stage {
namespace {

struct LayerTable {
  std::mutex mutex;
  std::array<std::string, LayerMask::kLayerCount> names{"Default", "", "", "", "", "UI"};
};

LayerTable& Table() {
  // Built on first use, so it is ready even for callers that run during static initialisation.
  static LayerTable table;
  return table;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  // Unnamed layers hold an empty name, so searching for one would return the first of them.
  if (name.empty()) return -1;
  LayerTable& t = Table();
  const std::scoped_lock lock(t.mutex);
  // If two layers share a name, the lowest number wins.
  for (int i = 0; i < kLayerCount; ++i)
    if (t.names[static_cast<std::size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= kLayerCount) return {};
  LayerTable& t = Table();
  const std::scoped_lock lock(t.mutex);
  return t.names[static_cast<std::size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string name) {
  if (layer < 0 || layer >= kLayerCount) return false;
  LayerTable& t = Table();
  const std::scoped_lock lock(t.mutex);
  t.names[static_cast<std::size_t>(layer)] = std::move(name);
  return true;
}

}  // namespace Stage
