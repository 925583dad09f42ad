#pragma once
// The formatter's pieces, one per kind of value. Internal to the formatter.
#include <string>
#include <string_view>

#include "util/format/DateTime.h"
#include "util/format/Format.h"

namespace Framework::Utility::Detail {

void FormatSigned(std::string& out, FormatArg::Signed value, std::string_view spec);
void FormatUnsigned(std::string& out, FormatArg::Unsigned value, std::string_view spec);
void FormatReal(std::string& out, double value, bool isFloat, std::string_view spec);
void FormatDate(std::string& out, const DateTime& value, std::string_view spec);

}  // namespace Framework::Utility::Detail
