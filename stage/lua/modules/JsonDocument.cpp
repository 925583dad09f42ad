#include "stage/lua/modules/JsonDocument.h"

#include <memory>
#include <string>

#include <rapidjson/pointer.h>
// The schema validator's inlined code trips GCC's null-dereference analysis inside the
// library's own header; the warning is about its code, not ours.
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <rapidjson/schema.h>

#include "stage/lua/modules/JsonText.h"
#include "stage/lua/modules/ModuleFiles.h"
#include "stage/lua/modules/ModuleTypes.h"

namespace Stage::Lua::Json {
namespace {

constexpr const char* kDocument = "rapidjson.Document";
constexpr const char* kSchemaDocument = "rapidjson.SchemaDocument";
constexpr const char* kSchemaValidator = "rapidjson.SchemaValidator";

struct DocumentBox {
  rapidjson::Document document;
};

// Members are destroyed from last to first, so schema goes before the source it points into; keep
// the two in this order.
struct SchemaBox {
  rapidjson::Document source;  // the schema document refers into it
  std::unique_ptr<rapidjson::SchemaDocument> schema;
};

struct ValidatorBox {
  std::unique_ptr<rapidjson::SchemaValidator> validator;
};

DocumentBox& CheckDocument(lua_State* L, int index) {
  return *static_cast<DocumentBox*>(luaL_checkudata(L, index, kDocument));
}

// Pushes the message of a failed parse (after `prefix`); false when it did not fail.
bool PushParseError(lua_State* L, const std::string& error, const char* prefix = "") {
  if (error.empty()) return false;
  lua_pushstring(L, (prefix + error).c_str());
  return true;
}

// true, or false and the parser's message.
int PushParseResult(lua_State* L, const std::string& error) {
  lua_pushboolean(L, error.empty() ? 1 : 0);
  if (error.empty()) return 1;
  lua_pushlstring(L, error.data(), error.size());
  return 2;
}

// Fills `document` from the Lua value at `index`, raising on a value JSON cannot hold.
void FillDocument(lua_State* L, int index, rapidjson::Document& document) {
  // The flag carries the failure out of the block, so that the error string is destroyed before
  // lua_error jumps away.
  bool failed = false;
  {
    const std::string error = ToDocument(L, index, document);
    if (!error.empty()) {
      lua_pushlstring(L, error.data(), error.size());
      failed = true;
    }
  }
  if (failed) lua_error(L);
}

// ---- Document

// Document([value]): JSON text is parsed (raising when it is invalid), any other value is
// taken as it is; none gives a null document.
int NewDocument(lua_State* L) {
  const bool hasValue = !lua_isnoneornil(L, 1);
  lua_settop(L, 1);
  DocumentBox* box = &NewBox<DocumentBox>(L, kDocument, 1);
  if (lua_type(L, 1) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, 1, &size);
    // The message is pushed and its C++ string gone before the error jumps out.
    if (PushParseError(L, ParseDocument(box->document, std::string_view(text, size)))) return lua_error(L);
  } else if (hasValue) {
    FillDocument(L, 1, box->document);
  }
  return 1;
}

int DocumentParse(lua_State* L) {
  DocumentBox& box = CheckDocument(L, 1);
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 2, &size);
  return PushParseResult(L, ParseDocument(box.document, std::string_view(text, size)));
}

int DocumentParseFile(lua_State* L) {
  DocumentBox& box = CheckDocument(L, 1);
  const char* path = luaL_checkstring(L, 2);
  std::string error;
  const auto bytes = ReadWholeFile(path, error);
  if (!bytes) {
    lua_pushboolean(L, 0);
    lua_pushstring(L, error.c_str());
    return 2;
  }
  return PushParseResult(L, ParseDocument(box.document, *bytes));
}

bool PrettyOption(lua_State* L, int index) { return ReadEncodeOptions(L, index).pretty; }

int DocumentStringify(lua_State* L) {
  DocumentBox& box = CheckDocument(L, 1);
  const bool pretty = PrettyOption(L, 2);
  rapidjson::StringBuffer out;
  WriteJsonValue(box.document, pretty, out);
  lua_pushlstring(L, out.GetString(), out.GetSize());
  return 1;
}

int DocumentSave(lua_State* L) {
  DocumentBox& box = CheckDocument(L, 1);
  const char* path = luaL_checkstring(L, 2);
  const bool pretty = PrettyOption(L, 3);
  rapidjson::StringBuffer out;
  WriteJsonValue(box.document, pretty, out);
  const std::string error = WriteWholeFile(path, std::string_view(out.GetString(), out.GetSize()));
  lua_pushboolean(L, error.empty() ? 1 : 0);
  if (error.empty()) return 1;
  lua_pushstring(L, error.c_str());
  return 2;
}

// The value at the pointer, or the default (nil without one) when nothing is there.
int DocumentGet(lua_State* L) {
  DocumentBox& box = CheckDocument(L, 1);
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 2, &size);
  bool invalid = false;
  {
    rapidjson::Pointer pointer(text, size);
    if (!pointer.IsValid()) {
      invalid = true;
    } else if (const rapidjson::Value* value = pointer.Get(box.document)) {
      // A JSON null that is present counts as found and is pushed as a value; the default is for
      // paths that lead nowhere.
      PushJsonValue(L, *value);
      return 1;
    }
  }
  if (invalid) return luaL_error(L, "invalid JSON pointer '%s'", text);
  // Cutting or padding the stack to three slots makes the third argument the result: get("/a/0",
  // 5) on {"a":[]} finds nothing and returns 5; without the 5 the slot is nil.
  lua_settop(L, 3);
  return 1;
}

// Sets the value at the pointer, making the objects and arrays on the way.
int DocumentSet(lua_State* L) {
  DocumentBox& box = CheckDocument(L, 1);
  std::size_t size = 0;
  const char* text = luaL_checklstring(L, 2, &size);
  luaL_checkany(L, 3);
  bool invalid = false;
  {
    rapidjson::Pointer pointer(text, size);
    if (pointer.IsValid()) {
      rapidjson::Document value;
      std::string error = ToDocument(L, 3, value);
      if (!error.empty()) {
        lua_pushlstring(L, error.data(), error.size());
      } else {
        // The value was built in the temporary document's own allocator, which dies with this
        // block, so it is copied into the target's allocator before it is linked in.
        rapidjson::Value copy(value, box.document.GetAllocator());
        // On a null document, set("/a/1", true) gives {"a":[null,true]}: the token a makes an
        // object, the index 1 an array padded with null.
        pointer.Set(box.document, copy);
        return 0;
      }
    } else {
      invalid = true;
    }
  }
  if (invalid) return luaL_error(L, "invalid JSON pointer '%s'", text);
  return lua_error(L);
}

// ---- SchemaDocument and SchemaValidator

// SchemaDocument(schema): a Document, JSON text or a Lua table.
int NewSchemaDocument(lua_State* L) {
  luaL_checkany(L, 1);
  lua_settop(L, 1);
  SchemaBox* box = &NewBox<SchemaBox>(L, kSchemaDocument, 1);
  if (auto* document = static_cast<DocumentBox*>(luaL_testudata(L, 1, kDocument))) {
    box->source.CopyFrom(document->document, box->source.GetAllocator());
  } else if (lua_type(L, 1) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* text = lua_tolstring(L, 1, &size);
    if (PushParseError(L, ParseDocument(box->source, std::string_view(text, size)), "invalid schema: "))
      return lua_error(L);
  } else {
    FillDocument(L, 1, box->source);
  }
  box->schema = std::make_unique<rapidjson::SchemaDocument>(box->source);
  return 1;
}

int NewSchemaValidator(lua_State* L) {
  auto& schema = *static_cast<SchemaBox*>(luaL_checkudata(L, 1, kSchemaDocument));
  ValidatorBox* box = &NewBox<ValidatorBox>(L, kSchemaValidator, 1);
  box->validator = std::make_unique<rapidjson::SchemaValidator>(*schema.schema);
  lua_pushvalue(L, 1);
  // The user value keeps the schema userdata reachable as long as the validator is; without it the
  // collector could free the schema first.
  lua_setiuservalue(L, -2, 1);  // the validator refers into its schema
  return 1;
}

std::string InvalidText(const rapidjson::SchemaValidator& validator) {
  rapidjson::StringBuffer schemaAt;
  rapidjson::StringBuffer documentAt;
  validator.GetInvalidSchemaPointer().StringifyUriFragment(schemaAt);
  validator.GetInvalidDocumentPointer().StringifyUriFragment(documentAt);
  return std::string("invalid \"") + validator.GetInvalidSchemaKeyword() + "\" at document " + documentAt.GetString() +
         " (schema " + schemaAt.GetString() + ")";
}

// validator:validate(d) → true | false, why: d is a Document or a Lua value.
int ValidatorValidate(lua_State* L) {
  auto& box = *static_cast<ValidatorBox*>(luaL_checkudata(L, 1, kSchemaValidator));
  luaL_checkany(L, 2);
  rapidjson::SchemaValidator& validator = *box.validator;
  validator.Reset();
  bool raise = false;
  {
    std::string encodeError;
    if (auto* document = static_cast<DocumentBox*>(luaL_testudata(L, 2, kDocument))) {
      document->document.Accept(validator);
    } else {
      // The encoder feeds the Lua value to the validator as events, with no text or document
      // between. The result is ignored because false has two causes, told apart below: an error
      // text means a value JSON cannot hold, none means the validator stopped at a violation.
      Encoder<rapidjson::SchemaValidator> encoder(L, validator, EncodeOptions{});
      (void)encoder.Encode(2);
      encodeError = encoder.error();
    }
    // Checked before IsValid, since a walk cut short by an encoding error may have met no
    // violation yet.
    if (!encodeError.empty()) {
      lua_pushlstring(L, encodeError.data(), encodeError.size());
      raise = true;
    } else if (validator.IsValid()) {
      lua_pushboolean(L, 1);
      return 1;
    } else {
      lua_pushboolean(L, 0);
      const std::string why = InvalidText(validator);
      lua_pushlstring(L, why.data(), why.size());
    }
  }
  validator.Reset();
  if (raise) return lua_error(L);
  return 2;
}

}  // namespace

void AddDocumentTypes(lua_State* L, int module) {
  const luaL_Reg documentMethods[] = {
      {"parse", DocumentParse},
      {"parseFile", DocumentParseFile},
      {"stringify", DocumentStringify},
      {"save", DocumentSave},
      {"get", DocumentGet},
      {"set", DocumentSet},
      {nullptr, nullptr},
  };
  const luaL_Reg noMethods[] = {{nullptr, nullptr}};
  const luaL_Reg validatorMethods[] = {{"validate", ValidatorValidate}, {nullptr, nullptr}};
  DefineBoxType<DocumentBox>(L, kDocument, documentMethods);
  DefineBoxType<SchemaBox>(L, kSchemaDocument, noMethods);
  DefineBoxType<ValidatorBox>(L, kSchemaValidator, validatorMethods);
  lua_pushcfunction(L, NewDocument);
  lua_setfield(L, module, "Document");
  lua_pushcfunction(L, NewSchemaDocument);
  lua_setfield(L, module, "SchemaDocument");
  lua_pushcfunction(L, NewSchemaValidator);
  lua_setfield(L, module, "SchemaValidator");
}

}  // namespace Stage::Lua::Json
