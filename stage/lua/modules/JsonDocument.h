#pragma once
// The "rapidjson" module's document types: Document (parse, stringify, get and set by JSON
// pointer), SchemaDocument and SchemaValidator (a document checked against a JSON schema).
#include "stage/lua/LuaApi.h"

namespace Stage::Lua::Json {

// Adds the constructors Document, SchemaDocument and SchemaValidator to the module table
// at `module`.
void AddDocumentTypes(lua_State* L, int module);

}  // namespace Stage::Lua::Json
