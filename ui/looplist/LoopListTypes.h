#pragma once
// The axes and resting places of the pooled lists.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stage/reflect/TypeRegistry.h"

namespace Framework::LoopList {

enum class LayoutType : std::int32_t { Horizontal = 1, Vertical = 2 };
// Where a scrolled-to item comes to rest in the viewport.
enum class RollingMode : std::int32_t { TopOrLeft = 1, Quarter = 2, Middle = 3, ThreeQuater = 4, BottomOrRight = 5 };
enum class ScrollType : std::int32_t { HORIZONTAL = 1, VERTICAL = 2 };

// Makes the list components known by name to template and scene files.
void RegisterLoopListTypes();

}  // namespace Framework::LoopList

namespace Stage {

template <>
struct EnumNames<Framework::LoopList::LayoutType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"Horizontal", 1}, {"Vertical", 2}}; }
};
template <>
struct EnumNames<Framework::LoopList::RollingMode> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"TopOrLeft", 1}, {"Quarter", 2}, {"Middle", 3}, {"ThreeQuater", 4}, {"BottomOrRight", 5}};
  }
};
template <>
struct EnumNames<Framework::LoopList::ScrollType> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {{"HORIZONTAL", 1}, {"VERTICAL", 2}}; }
};

}  // namespace Stage
