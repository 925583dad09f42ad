/*
 * Pulls a label's text from the shared script getter by its configId.
 */
#include "script/LuaStaticText.h"

namespace Framework::UIExt {

void LuaStaticText::RefreshText() {
  if (!StringGetter) return;
  if (auto fetched = StringGetter(configId)) text = std::move(*fetched);
}

}  // namespace Framework::UIExt
