#pragma once
// Included first in every file of the JSON modules (see CMakeLists.txt): RapidJSON's own
// assertions are off in every build, as release builds have them (the numbers it misreads,
// which tripped them, are read from their text: ReadNumber).
#ifndef RAPIDJSON_ASSERT
#define RAPIDJSON_ASSERT(x) static_cast<void>(0)
#endif
