#pragma once
// Registers the view animators, so that templates may name them before any code uses them.
namespace Framework::UI::UIAnim {
void RegisterAnimTypes();
}
