#pragma once
// The change events of the user interface's controls, as scripts subscribe to them.
namespace Stage::Lua {
void BindUiClasses();
}
