#pragma once

namespace Framework::Obj {

// Makes the pool, preloading and sprite-lookup components known by name to scene files.
void RegisterObjectTypes();

}  // namespace Framework::Obj
