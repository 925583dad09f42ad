/*
 * Counts the holders of a request and lets a list of scene objects share one of those references.
 * UpdateRequires must be called for destroyed objects to give it back.
 */
#include "assets/requests/Reference.h"

#include <algorithm>

#include "stage/log/Log.h"
#include "util/format/Format.h"

namespace hoard {

void Reference::Release() {
  --refCount;
  if (refCount < 0) Stage::Log::Error(Framework::Utility::Format("Release: {0} refCount < 0", name));
}

// With a count of 1 and no list, Release and Retain leave it at 1, now owned by the list. A second
// holder raises it to 2, and its Require brings it back to 1.
void Reference::Require(Stage::SceneObject& object) {
  if (refCount >= 1) Release();
  if (!_requires) {
    _requires.emplace();
    Retain();
  }
  _requires->emplace_back(object);
}

bool Reference::Dequire(const Stage::SceneObject& object) {
  if (!_requires) return false;
  auto it = std::find_if(_requires->begin(), _requires->end(), [&](const auto& r) { return r.get() == &object; });
  if (it == _requires->end()) return false;
  _requires->erase(it);
  return true;
}

void Reference::UpdateRequires() {
  if (!_requires) return;
  auto firstLive =
      std::find_if(_requires->begin(), _requires->end(), [](const auto& r) { return static_cast<bool>(r); });
  _requires->erase(_requires->begin(), firstLive);
  if (_requires->empty()) {
    Release();
    _requires.reset();
  }
}

}  // namespace hoard
