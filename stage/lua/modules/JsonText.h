#pragma once
// JSON text for the "rapidjson" module and its documents: Lua values and documents written
// as text, text read into Lua values, with the module's options and error forms.
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "stage/lua/modules/JsonCodec.h"
#include "stage/lua/modules/JsonNumbers.h"

namespace Stage::Lua::Json {

// Containers without recursion (deep input cannot overflow); numbers handed over as their
// text, for ReadNumber.
inline constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;
inline constexpr unsigned kParseNumbersAsText = rapidjson::kParseNumbersAsStringsFlag;

// Writes the Lua value at `index` into `out`. Returns an error text for a value JSON cannot
// hold (callers raise it once their own C++ objects are gone: Lua errors jump over destructors).
[[nodiscard]] std::string WriteLuaValue(lua_State* L, int index, const EncodeOptions& options,
                                        rapidjson::StringBuffer& out);

// Writes a document (or any value of one) into `out`, pretty with four-space indents when asked.
template <class V>
void WriteJsonValue(const V& value, bool pretty, rapidjson::StringBuffer& out) {
  if (pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    value.Accept(writer);
  } else {
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    value.Accept(writer);
  }
}

// Pushes the Lua value of the text and returns 1; on invalid text pushes nil, the parser's
// message and the offset where it stopped, and returns 3.
int PushDecoded(lua_State* L, const char* text, std::size_t size);

// Fills `document` from the Lua value at `index`; an error text as WriteLuaValue gives.
[[nodiscard]] std::string ToDocument(lua_State* L, int index, rapidjson::Document& document);
// Pushes the Lua value of a document's value.
void PushJsonValue(lua_State* L, const rapidjson::Value& value);

// Parses JSON text into `document`, numbers read as decode() reads them. Returns the error,
// "The document is empty. (at 0)" (the parser's message and where it stopped), or nothing;
// a failed parse leaves a null document.
[[nodiscard]] std::string ParseDocument(rapidjson::Document& document, std::string_view text);

}  // namespace Stage::Lua::Json
