#pragma once
#include "stage/core/RectTransform.h"

namespace Framework::Utility {

class RectFitUtility {
 public:
  // Child of `parent` (world placement kept during the move), then stretched to fill it.
  static void FillRect(Stage::RectTransform& rect, Stage::Transform& parent);
};

}  // namespace Framework::Utility
