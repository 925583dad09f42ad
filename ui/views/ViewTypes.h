#pragma once

namespace Framework::UI {

// Makes the view manager known by name to scene and template files, with what its root
// template carries: the object pool, the screen adapter and the view animators.
void RegisterViewTypes();

// Makes UIView's members known to the scripts. Once per process, before the first state.
void BindUIView();

}  // namespace Framework::UI
