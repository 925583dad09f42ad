/*
 * Joins event sources to event handlers: the encoder feeds a writer or a document, while the
 * reader feeds LuaBuilder or a document through NumbersRead. Failures come back as text or as
 * pushed results; nothing here raises them as Lua errors.
 */
#include "stage/lua/modules/JsonText.h"

namespace Stage::Lua::Json {
namespace {

template <class Writer>
std::string WriteWith(lua_State* L, int index, const EncodeOptions& options, Writer& writer) {
  Encoder<Writer> encoder(L, writer, options);
  // The encoder sets no text when the handler itself returned false, so a fallback keeps that
  // failure from looking like success.
  if (!encoder.Encode(index)) return encoder.error().empty() ? "the JSON writer failed" : encoder.error();
  return {};
}

}  // namespace

std::string WriteLuaValue(lua_State* L, int index, const EncodeOptions& options, rapidjson::StringBuffer& out) {
  if (options.pretty) {
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(out);
    return WriteWith(L, index, options, writer);
  }
  rapidjson::Writer<rapidjson::StringBuffer> writer(out);
  return WriteWith(L, index, options, writer);
}

int PushDecoded(lua_State* L, const char* text, std::size_t size) {
  rapidjson::MemoryStream stream(text, size);
  rapidjson::Reader reader;
  LuaBuilder builder(L);
  NumbersRead<LuaBuilder> handler(builder);
  const rapidjson::ParseResult result = reader.Parse<kParseFlags | kParseNumbersAsText>(stream, handler);
  if (result) {
    builder.Finish();
    return 1;
  }
  builder.Abandon();
  lua_pushnil(L);
  // A refused number makes the reader report only that it was terminated, so the handler's own
  // message comes first.
  lua_pushstring(L, handler.error() ? handler.error() : rapidjson::GetParseError_En(result.Code()));
  lua_pushinteger(L, static_cast<lua_Integer>(result.Offset()));
  return 3;
}

std::string ParseDocument(rapidjson::Document& document, std::string_view text) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  rapidjson::Reader reader;
  NumbersRead<rapidjson::Document> handler(document);
  rapidjson::ParseResult result;
  // The parameter goes unused because the handler already wraps this same document. Returning
  // false makes Populate drop the half-built values instead of taking a root from them.
  auto parse = [&](rapidjson::Document&) {
    result = reader.Parse<kParseFlags | kParseNumbersAsText>(stream, handler);
    return !result.IsError();
  };
  document.SetNull();  // as a failed parse leaves it
  document.Populate(parse);
  if (!result.IsError()) return {};
  const char* message = handler.error() ? handler.error() : rapidjson::GetParseError_En(result.Code());
  return std::string(message) + " (at " + std::to_string(result.Offset()) + ")";
}

std::string ToDocument(lua_State* L, int index, rapidjson::Document& document) {
  EncodeOptions options;
  Encoder<rapidjson::Document> encoder(L, document, options);
  const int at = lua_absindex(L, index);
  auto generate = [&](rapidjson::Document& handler) {
    (void)handler;
    return encoder.Encode(at);
  };
  // If encoding fails, Populate leaves the document's earlier value in place.
  document.Populate(generate);
  return encoder.error();
}

void PushJsonValue(lua_State* L, const rapidjson::Value& value) {
  LuaBuilder builder(L);
  // The document replays its events into the same builder that decoding uses, so arrays and
  // objects get the same marking metatables.
  value.Accept(builder);
  builder.Finish();
}

}  // namespace Stage::Lua::Json
