#pragma once
// Exceptions escaping lifecycle calls, routines and callbacks are logged with the object's
// name; the frame goes on.
#include <exception>
#include <string_view>

namespace Stage {

class Object;

void ReportFault(const Object& where, std::string_view call, std::string_view what);

template <class F>
void Guarded(const Object& where, std::string_view call, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportFault(where, call, e.what());
  }
}

}  // namespace Stage
