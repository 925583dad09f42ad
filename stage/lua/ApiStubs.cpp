#include "stage/lua/ApiStubs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <sstream>

#include "stage/files/AtomicWrite.h"
#include "stage/lua/Binding.h"
#include "stage/lua/State.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage::Lua {

std::string RegisteredScriptName(std::type_index type) {
  const TypeInfo* info = TypeRegistry::Instance().Find(type);
  return info && info->kind != TypeKind::Record ? info->name : "any";
}

namespace {

bool IsName(std::string_view s) {
  static const std::set<std::string_view> kKeywords{
      "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
      "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s.front()))) return false;
  const bool plain =
      std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  return plain && !kKeywords.contains(s);
}

// A class name as a Lua expression: dotted names as fields of their namespace tables.
std::string Expression(const std::string& dotted) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = dotted.find('.', start);
    const std::string part = dotted.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (out.empty())
      out = IsName(part) ? part : "_G[\"" + part + "\"]";
    else
      out += IsName(part) ? "." + part : "[\"" + part + "\"]";
    if (dot == std::string::npos) return out;
    start = dot + 1;
  }
}

// Annotation names may hold dots but nothing that ends a word.
std::string ClassName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') c = '_';
  return out;
}

std::string Named(const std::string& type) {
  if (type == "any" || type == "nil" || type.find("fun(") == 0) return type;
  return type;
}

std::string TypeName(const ValueType* type) {
  if (!type) return "any";
  switch (type->kind) {
    case ValueKind::Bool: return "boolean";
    case ValueKind::Int: return "integer";
    case ValueKind::Float: return "number";
    case ValueKind::String: return "string";
    case ValueKind::Enum: return "integer|string";
    case ValueKind::Vector2: return "Vector2";
    case ValueKind::Vector3: return "Vector3";
    case ValueKind::Vector4: return "Vector4";
    case ValueKind::Quaternion: return "Quaternion";
    case ValueKind::Color: return "Color";
    case ValueKind::Rect: return "Rect";
    case ValueKind::ObjectRef:
      if (type->componentType) return ClassName(type->componentType().name) + "|nil";
      return (type->name == "SceneObject" ? "SceneObject" : "Object") + std::string("|nil");
    case ValueKind::Asset: return "Object|nil";
    case ValueKind::List: return TypeName(type->element) + "[]";
    case ValueKind::Struct: return "table";
    case ValueKind::Plain:
      return (type->plainType ? ClassName(RegisteredScriptName(std::type_index(*type->plainType))) : "any") + "|nil";
    case ValueKind::Choice: {
      std::string names;
      for (const ValueType* choice : type->choices) names += (names.empty() ? "" : "|") + TypeName(choice);
      return names.empty() ? "any" : names;
    }
  }
  return "any";
}

std::string Call(const MemberDoc* doc, std::size_t count) {
  return doc && !doc->known ? "..." : [&] {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? ", p" : "p") + std::to_string(i + 1);
    return list;
  }();
}

class Writer {
 public:
  void Preamble() {
    out_ << "---@meta\n"
            "-- The classes, members and functions the game's scripts reach, as the player\n"
            "-- registers them. Written by `player --lua-api`; do not edit.\n\n"
            "---@class ScriptEvent\n"
            "local ScriptEvent = {}\n"
            "---@param fn function\n---@return integer\nfunction ScriptEvent:Add(fn) end\n"
            "---@param fn function|integer\n---@return boolean\nfunction ScriptEvent:Remove(fn) end\n"
            "---@return integer\nfunction ScriptEvent:RemoveAll() end\n\n";
  }

  // The value classes, from a live state: their fields and the functions of their tables.
  void Vectors(lua_State* L) {
    struct Kind {
      const char* name;
      std::array<const char*, 4> fields;
    };
    const Kind kinds[] = {{"Vector2", {"x", "y", nullptr, nullptr}}, {"Vector3", {"x", "y", "z", nullptr}},
                          {"Vector4", {"x", "y", "z", "w"}},         {"Quaternion", {"x", "y", "z", "w"}},
                          {"Color", {"r", "g", "b", "a"}},           {"Rect", {"x", "y", "width", "height"}}};
    for (const Kind& k : kinds) {
      out_ << "---@class " << k.name << "\n";
      for (const char* f : k.fields)
        if (f) out_ << "---@field " << f << " number\n";
      out_ << k.name << " = {}\n";
      lua_getglobal(L, k.name);
      std::vector<std::string> functions, values;
      if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
          if (lua_type(L, -2) == LUA_TSTRING) {
            const std::string key = lua_tostring(L, -2);
            (lua_isfunction(L, -1) ? functions : values).push_back(key);
          }
          lua_pop(L, 1);
        }
      }
      lua_pop(L, 1);
      std::sort(functions.begin(), functions.end());
      std::sort(values.begin(), values.end());
      for (const std::string& v : values)
        if (IsName(v)) out_ << k.name << "." << v << " = " << k.name << "()\n";
      for (const std::string& f : functions)
        if (IsName(f)) out_ << "---@param ... any\n---@return any\nfunction " << k.name << "." << f << "(...) end\n";
      out_ << "\n";
    }
  }

  void Namespaces(const std::vector<const TypeInfo*>& types) {
    std::set<std::string> classes, prefixes;
    for (const TypeInfo* t : types) classes.insert(t->name);
    for (const TypeInfo* t : types)
      for (std::size_t dot = t->name.find('.'); dot != std::string::npos; dot = t->name.find('.', dot + 1))
        prefixes.insert(t->name.substr(0, dot));
    for (const std::string& p : prefixes)
      if (!classes.contains(p)) out_ << Expression(p) << " = {}\n";
    if (!prefixes.empty()) out_ << "\n";
  }

  void Class(const TypeInfo& t) {
    const ClassBinding* b = t.script.get();
    out_ << "---@class " << ClassName(t.name);
    if (const std::string base = BaseOf(t); !base.empty()) out_ << " : " << ClassName(base);
    out_ << "\n";
    std::set<std::string> seen;
    // Script properties show a saved field of the same name their own way.
    for (const FieldInfo& p : t.properties)
      if (seen.insert(p.name).second) Field(p.name, TypeName(p.type), !p.set);
    for (const FieldInfo& f : t.fields)
      if (seen.insert(f.name).second) Field(f.name, TypeName(f.type), false);
    if (b) {
      for (const auto& [name, property] : b->properties)
        if (seen.insert(name).second) Field(name, Result(Find(b->propertyDocs, name)), !property.set);
      for (const auto& [name, event] : b->events)
        if (seen.insert(name).second) Field(name, "ScriptEvent", false);
      for (const auto& [name, property] : b->staticProperties)
        if (seen.insert(name).second) Field(name, Result(Find(b->staticDocs, name)), !property.set);
    }
    const std::string table = Expression(t.name);
    out_ << table << " = {}\n";
    std::set<std::string> members;
    for (const auto& [name, method] : t.methods)
      if (members.insert(name).second) Member(table, name, ':', {}, nullptr, nullptr);
    for (const auto& [name, method] : t.typedMethods) {
      if (!members.insert(name).second) continue;
      std::vector<std::string> params;
      for (const ParamInfo& p : method.params) params.push_back(TypeName(p.type) + (p.optional ? "|nil" : ""));
      const std::string result = method.result ? TypeName(method.result) : "";
      Member(table, name, ':', params, result.empty() ? nullptr : &result, nullptr);
    }
    for (const auto& [name, function] : t.functions) {
      if (!members.insert(name).second) continue;
      std::vector<std::string> params;
      for (const ParamInfo& p : function.params) params.push_back(TypeName(p.type) + (p.optional ? "|nil" : ""));
      const std::string result = function.result ? TypeName(function.result) : "";
      Member(table, name, '.', params, result.empty() ? nullptr : &result, nullptr);
    }
    if (b) {
      for (const auto& [name, thunk] : b->methods)
        if (members.insert(name).second) Bound(table, name, ':', Find(b->methodDocs, name));
      for (const auto& [name, thunk] : b->functions)
        if (members.insert(name).second) Bound(table, name, '.', Find(b->functionDocs, name));
    }
    out_ << "\n";
  }

  [[nodiscard]] std::string Text() const { return out_.str(); }

 private:
  static const MemberDoc* Find(const std::map<std::string, MemberDoc, std::less<>>& docs, const std::string& name) {
    auto it = docs.find(name);
    return it == docs.end() ? nullptr : &it->second;
  }
  // A form as a function type: fun(p1: A, p2: B): R.
  static std::string Fun(const MemberDoc& form) {
    std::string text = "fun(";
    for (std::size_t i = 0; i < form.params.size(); ++i)
      text += (i ? ", p" : "p") + std::to_string(i + 1) + ": " + Named(form.params[i]());
    text += ")";
    if (form.result) text += ": " + Named(form.result());
    return text;
  }
  static std::string Result(const MemberDoc* doc) {
    return doc && doc->known && doc->result ? Named(doc->result()) : "any";
  }
  // The base a script sees, as the binding builds its classes.
  static std::string BaseOf(const TypeInfo& t) {
    if (t.base) return t.base->name;
    if (t.kind == TypeKind::Component && t.name != "Component") return "Component";
    if (t.isInstance && t.name != "Object") return "Object";
    return {};
  }

  void Field(const std::string& name, const std::string& type, bool readOnly) {
    if (!IsName(name)) return;
    out_ << "---@field " << name << " " << type << (readOnly ? " read-only" : "") << "\n";
  }

  void Bound(const std::string& table, const std::string& name, char separator, const MemberDoc* doc) {
    if (doc && !doc->known && !doc->forms.empty()) {
      // The first form is the function's own; the others are its overloads.
      for (auto form = doc->forms.begin() + 1; form != doc->forms.end(); ++form)
        out_ << "---@overload " << Fun(*form) << "\n";
      Bound(table, name, separator, &doc->forms.front());
      return;
    }
    if (doc && !doc->known) {
      Member(table, name, separator, {}, nullptr, doc);
      return;
    }
    std::vector<std::string> params;
    if (doc)
      for (ScriptTypeFn p : doc->params) params.push_back(Named(p()));
    const std::string result = doc && doc->result ? Named(doc->result()) : "";
    Member(table, name, separator, params, result.empty() ? nullptr : &result, doc);
  }

  void Member(const std::string& table, const std::string& name, char separator, const std::vector<std::string>& params,
              const std::string* result, const MemberDoc* doc) {
    const bool unknown = doc && !doc->known;
    if (unknown) {
      out_ << "---@param ... any\n---@return any\n";
    } else {
      for (std::size_t i = 0; i < params.size(); ++i) out_ << "---@param p" << i + 1 << " " << params[i] << "\n";
      if (result) out_ << "---@return " << *result << "\n";
    }
    const std::string args = Call(doc, params.size());
    if (IsName(name))
      out_ << "function " << table << separator << name << "(" << args << ") end\n";
    else
      out_ << table << "[\"" << name << "\"] = function("
           << (separator == ':' ? (args.empty() ? "self" : "self, " + args) : args) << ") end\n";
  }

  std::ostringstream out_;
};

}  // namespace

std::string WriteApiStubs() {
  // A state of its own first: making one binds the engine's classes, and it shows the value
  // classes' tables.
  const State state;
  std::vector<const TypeInfo*> types;
  for (const TypeInfo* t : TypeRegistry::Instance().All())
    if (t->kind != TypeKind::Record) types.push_back(t);
  // Bases before the classes built on them, then by name, so the text reads top down.
  const auto depth = [](const TypeInfo* t) {
    int d = 0;
    for (const TypeInfo* b = t->base; b; b = b->base) ++d;
    return d;
  };
  std::sort(types.begin(), types.end(), [&](const TypeInfo* a, const TypeInfo* b) {
    if (depth(a) != depth(b)) return depth(a) < depth(b);
    return a->name < b->name;
  });
  Writer writer;
  writer.Preamble();
  writer.Vectors(state.L());
  writer.Namespaces(types);
  for (const TypeInfo* t : types) writer.Class(*t);
  return writer.Text();
}

std::string WriteApiStubsFile(const std::filesystem::path& path) {
  return Files::WriteAtomically(path, WriteApiStubs());
}

}  // namespace Stage::Lua
