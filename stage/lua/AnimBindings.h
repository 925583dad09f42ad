#pragma once
// The state-machine animator and its state information, as scripts see them.
namespace Stage::Lua {
void BindAnimClasses();
}
