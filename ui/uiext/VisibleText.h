#pragma once
// What a rich text shows: its characters without the tags <color=…>, <b>, <i>, <size=…> and
// their closers. Anything else in angle brackets is shown as it stands.
#include <cstddef>
#include <string>
#include <string_view>

namespace Framework::UIExt {

[[nodiscard]] std::string VisibleText(std::string_view richText);
// Characters (code points) shown, tags not counted.
[[nodiscard]] std::size_t VisibleLength(std::string_view richText);
// The text up to its `count`-th shown character, with the tags before it and a closer for each
// tag still open, innermost first; the whole text when it shows no more than `count`.
[[nodiscard]] std::string VisibleSubstring(std::string_view richText, std::size_t count);

}  // namespace Framework::UIExt
