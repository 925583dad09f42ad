/*
 * Turns an escaped exception into one Exception-level log entry that names the call and the object
 * and carries stack text.
 */
#include "stage/object/Fault.h"

#include <string>

#include "stage/log/Log.h"
#include "stage/object/Object.h"

namespace Stage {

void ReportFault(const Object& where, std::string_view call, std::string_view what) {
  std::string text = "Exception in ";
  text.append(call).append(" of \"").append(where.name()).append("\": ").append(what);
  Log::Write(LogLevel::Exception, text, CaptureStackText(1));
}

}  // namespace Stage
