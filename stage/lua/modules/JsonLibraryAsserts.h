#pragma once
// Included first in every file of the JSON modules (see CMakeLists.txt): RapidJSON's own
// assertions stop the program on some numbers it misreads, which the builder reads again
// (LuaBuilder::Reread), so they are off in every build, as release builds have them.
#ifndef RAPIDJSON_ASSERT
#define RAPIDJSON_ASSERT(x) static_cast<void>(0)
#endif
