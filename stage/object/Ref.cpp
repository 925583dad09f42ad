#include "stage/object/Ref.h"

#include <cstdio>
#include <cstdlib>

#include "stage/log/Log.h"

namespace Stage {

void RefDereferencedDead() {
  constexpr const char* kBroken =
      "Ref dereferenced while null or after its object was destroyed: a handle read through must name a live object";
  Log::Assert(kBroken);
  // The line must reach the terminal even when the log's echo is off.
  if (!Log::EchoToStandardError()) std::fprintf(stderr, "%s\n", kBroken);
  std::abort();
}

}  // namespace Stage
