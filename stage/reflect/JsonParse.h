#pragma once
// Outside JSON text to a document, with a bound on nesting: the document type copies, prints
// and compares recursively, so a hostile file nested a million deep must never get that far.
#include <cstddef>
#include <string>
#include <string_view>

#include "stage/object/Result.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

// Far beyond any file of ours (a tree of a thousand levels nests about two thousand deep).
inline constexpr std::size_t kMaxJsonDepth = 4096;

// The document, or "not valid JSON (…)" / "nested deeper than N levels".
[[nodiscard]] inline Result<Json> ParseJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth) {
  bool tooDeep = false;
  Json::parser_callback_t bound = [&](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        static_cast<std::size_t>(depth) >= maxDepth)
      tooDeep = true;
    return !tooDeep;
  };
  Json document;
  try {
    document = Json::parse(text, bound);
  } catch (const Json::exception& e) {  // parse errors and numbers beyond a double
    return Failure{std::string("not valid JSON (") + e.what() + ")"};
  }
  if (tooDeep) return Failure{"JSON nested deeper than " + std::to_string(maxDepth) + " levels"};
  return document;
}

}  // namespace Stage
