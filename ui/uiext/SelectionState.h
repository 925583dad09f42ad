#pragma once
// The look a button shows, as the extension components hear of it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stage/reflect/Codec.h"
#include "stage/ui/Selectable.h"

namespace Framework::UIExt {

enum class SelectionState : std::int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

// The platform's state as this one; a value outside the four is std::out_of_range.
[[nodiscard]] SelectionState ToSelectionState(Stage::SelectionState state);

}  // namespace Framework::UIExt

template <>
struct Stage::EnumNames<Framework::UIExt::SelectionState> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"Normal", 0}, {"Highlighted", 1}, {"Pressed", 2}, {"Disabled", 3}};
  }
};
