#pragma once
// Texts are UTF-8; editing and typing count characters (code points), never bytes, so a cut
// never splits a Chinese character.
#include <string>
#include <string_view>

namespace Stage::Utf8 {

// Code points of a text; a malformed byte counts as one character of its own.
[[nodiscard]] std::u32string Decode(std::string_view text);
[[nodiscard]] std::string Encode(std::u32string_view text);
[[nodiscard]] std::size_t Length(std::string_view text);
// The first `count` characters.
[[nodiscard]] std::string_view Prefix(std::string_view text, std::size_t count);

}  // namespace Stage::Utf8
