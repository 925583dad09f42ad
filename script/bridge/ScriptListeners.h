#pragma once
// The handlers the scripts added to the events of a control, kept on the control's object, so
// that unbinding takes away the scripts' handlers and leaves those the template set up.
#include <cstdint>
#include <utility>
#include <vector>

#include "stage/core/Component.h"
#include "stage/core/Event.h"
#include "stage/core/SceneObject.h"
#include "stage/reflect/TypeRegistry.h"

namespace LuaBridge {

class ScriptListeners final : public Stage::Component {
 public:
  static constexpr const char* kTypeName = "LuaBridge.ScriptListeners";

  template <class... A>
  static void Add(Stage::Component& owner, Stage::Event<A...>& event, typename Stage::Event<A...>::Handler handler) {
    const auto token = event.Add(std::move(handler));
    owner.sceneObject().GetOrAddComponent<ScriptListeners>().tokens_.emplace_back(&event, token);
  }

  // Removes every handler the scripts added to `event`.
  template <class... A>
  static void RemoveAll(Stage::Component& owner, Stage::Event<A...>& event) {
    auto* self = owner.sceneObject().GetComponent<ScriptListeners>();
    if (!self) return;
    std::erase_if(self->tokens_, [&](const auto& entry) {
      if (entry.first != &event) return false;
      event.Remove(entry.second);
      return true;
    });
  }

 private:
  std::vector<std::pair<const void*, std::uint64_t>> tokens_;
};

}  // namespace LuaBridge
