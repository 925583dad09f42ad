#pragma once
// The handlers the scripts added to the events of a control, kept on the control's object, so
// that unbinding takes away the scripts' handlers and leaves those the template set up.
#include <cstdint>
#include <vector>

#include "stage/core/Component.h"
#include "stage/core/Event.h"
#include "stage/core/SceneObject.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace LuaBridge {

class ScriptListeners final : public Stage::Component {
 public:
  static constexpr const char* kTypeName = "LuaBridge.ScriptListeners";

  template <class... A>
  static void Add(Stage::Component& owner, Stage::Event<A...>& event, typename Stage::Event<A...>::Handler handler) {
    const auto token = event.Add(std::move(handler));
    owner.sceneObject().GetOrAddComponent<ScriptListeners>().entries_.push_back(
        {Stage::Ref<Stage::Component>(owner), &event, token});
  }

  // Removes every handler the scripts added to `event`.
  template <class... A>
  static void RemoveAll(Stage::Component& owner, Stage::Event<A...>& event) {
    auto* self = owner.sceneObject().GetComponent<ScriptListeners>();
    if (!self) return;
    std::erase_if(self->entries_, [&](const Entry& entry) {
      // A control destroyed since leaves its entries behind; they name nothing any more.
      if (!entry.owner) return true;
      if (entry.owner.get() != &owner || entry.event != &event) return false;
      event.Remove(entry.token);
      return true;
    });
  }

 private:
  struct Entry {
    Stage::Ref<Stage::Component> owner;
    const void* event;
    std::uint64_t token;
  };
  std::vector<Entry> entries_;
};

}  // namespace LuaBridge
