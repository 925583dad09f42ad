#pragma once

namespace Framework::UIExt {

// Makes the widget extension types known by name, so template files can use them before any
// code has.
void RegisterUIExtTypes();

}  // namespace Framework::UIExt
