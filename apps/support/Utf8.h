#pragma once
// Names and texts from the command line or the file system, checked before the JSON and
// archive libraries see them (they stop on bytes that are not UTF-8 with messages of their own).
#include <string>
#include <string_view>

namespace Tools {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
[[nodiscard]] bool IsUtf8(std::string_view text);

// `text` for an error message: bytes outside printable ASCII as \xNN.
[[nodiscard]] std::string Printable(std::string_view text);

}  // namespace Tools
