#pragma once
// A save could not be written, read, copied, moved or removed, or its name is unsafe. The
// text names the save's file and the cause.
#include <stdexcept>

namespace Stage {

class StashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Stage
