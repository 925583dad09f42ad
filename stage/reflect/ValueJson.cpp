/*
 * Converts between JSON nodes and dynamic values, with the field's value type deciding which JSON
 * shapes are accepted. Reading switches on the type's kind and recurses through lists, structs and
 * choices, extending a JSON-pointer path on the way down so that an error names the exact node.
 * Writing dispatches on the alternative the value really holds and consults the type only for
 * enumerator names, list elements and struct fields. Object references and asset paths are
 * resolved or named by callbacks in the options, so this code knows nothing of scenes or asset
 * loading.
 */
#include "stage/reflect/ValueJson.h"

#include <cmath>

#include "stage/reflect/FieldInfo.h"

namespace Stage {
namespace {

// Signed and unsigned integers share one name, because the difference is only in how the JSON
// library stores them.
const char* JsonKind(const Json& node) {
  switch (node.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer";
    case Json::value_t::number_float: return "number";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "array";
    case Json::value_t::object: return "object";
    default: return "binary";
  }
}

// Returns false so that a reader can set the error and leave in one statement. The root's empty
// path is shown as "/", giving for example "/: expected an object, got array".
bool Fail(std::string& error, const std::string& path, const std::string& what) {
  error = (path.empty() ? "/" : path) + ": " + what;
  return false;
}

bool Expect(std::string& error, const std::string& path, const char* what, const Json& node) {
  return Fail(error, path, std::string("expected ") + what + ", got " + JsonKind(node));
}

// JSON-pointer escaping: the key "a/b~c" becomes "a~1b~0c". Without it a slash inside a key would
// look like another level of the path.
std::string Escape(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// Math values are objects of named numbers ({"x": 1, "y": 2}) or arrays of numbers.
template <std::size_t N>
bool ReadFloats(const Json& node, const char* const (&names)[N], const char* what, const std::string& path,
                float (&out)[N], std::string& error, std::size_t required = N) {
  // `out` comes in holding the caller's defaults, and elements the node leaves out keep them.
  // `required` is the shortest array accepted.
  if (node.is_array()) {
    // A Color passes required = 3, so [1, 0, 0] is read and alpha keeps its default, while arrays
    // of two or five numbers are errors.
    if (node.size() < required || node.size() > N) return Expect(error, path, what, node);
    for (std::size_t i = 0; i < node.size(); ++i) {
      if (!node[i].is_number()) return Expect(error, path + "/" + std::to_string(i), "a number", node[i]);
      out[i] = node[i].template get<float>();
    }
    return true;
  }
  if (!node.is_object()) return Expect(error, path, what, node);
  // Members may come in any number and order: {"y": 2} read as a Vector3 gives (0, 2, 0). A name
  // outside the list is an error, so a misspelt member does not silently fall back to its default.
  for (const auto& [key, member] : node.items()) {
    bool known = false;
    for (std::size_t i = 0; i < N; ++i)
      if (key == names[i]) {
        // The key equals one of the fixed names here, so it needs no escaping in the path.
        if (!member.is_number()) return Expect(error, path + "/" + key, "a number", member);
        out[i] = member.template get<float>();
        known = true;
      }
    if (!known) return Fail(error, path + "/" + Escape(key), "unknown member of " + std::string(what));
  }
  return true;
}

}  // namespace

// `out` is assigned only once the whole node has been read, so a failed read leaves it as it was.
// Choices depend on this when they try one type after another on the same `out`.
bool ReadJsonValue(const Json& node, const ValueType& type, const JsonReadOptions& options, const std::string& path,
                   Value& out, std::string& error) {
  switch (type.kind) {
    case ValueKind::Bool:
      if (!node.is_boolean()) return Expect(error, path, "a boolean", node);
      out = node.get<bool>();
      return true;
    case ValueKind::Int:
      if (node.is_number_integer()) {
        // is_number_integer() is also true for unsigned nodes, whose upper half does not fit in
        // int64_t and would wrap to negative numbers.
        if (node.is_number_unsigned() && node.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
          return Fail(error, path, "integer out of range");
        out = node.get<std::int64_t>();
        return true;
      }
      // A float with no fraction counts as an integer: 3.0 reads as 3, 3.5 is refused. The bound
      // lies below 2^63 (about 9.22e18), so the cast cannot overflow; infinity fails it, and NaN
      // fails the floor comparison.
      if (node.is_number_float() && std::floor(node.get<double>()) == node.get<double>() &&
          std::fabs(node.get<double>()) < 9.0e18) {
        out = static_cast<std::int64_t>(node.get<double>());
        return true;
      }
      return Expect(error, path, "an integer", node);
    case ValueKind::Float:
      if (!node.is_number()) return Expect(error, path, "a number", node);
      // Integer nodes are accepted too and become doubles, so 3 reads as 3.0.
      out = node.get<double>();
      return true;
    case ValueKind::String:
      if (!node.is_string()) return Expect(error, path, "a string", node);
      out = node.get<std::string>();
      return true;
    case ValueKind::Enum:
      if (node.is_string()) {
        for (const auto& [name, number] : type.enumerators)
          if (name == node.get<std::string>()) {
            // The value carries the enumerator's number; the name exists only in the JSON.
            out = number;
            return true;
          }
        return Fail(error, path, "unknown enumerator \"" + node.get<std::string>() + "\"");
      }
      if (!node.is_number_integer()) return Expect(error, path, "an enumerator name or number", node);
      out = node.get<std::int64_t>();
      return true;
    case ValueKind::Vector2: {
      static const char* const names[] = {"x", "y"};
      float v[2] = {};
      if (!ReadFloats(node, names, "a Vector2", path, v, error)) return false;
      out = Vector2{v[0], v[1]};
      return true;
    }
    case ValueKind::Vector3: {
      static const char* const names[] = {"x", "y", "z"};
      float v[3] = {};
      // Two numbers are enough: [4, 5] gives (4, 5, 0).
      if (!ReadFloats(node, names, "a Vector3", path, v, error, 2)) return false;
      out = Vector3{v[0], v[1], v[2]};
      return true;
    }
    case ValueKind::Vector4: {
      static const char* const names[] = {"x", "y", "z", "w"};
      float v[4] = {};
      if (!ReadFloats(node, names, "a Vector4", path, v, error)) return false;
      out = Vector4{v[0], v[1], v[2], v[3]};
      return true;
    }
    case ValueKind::Quaternion: {
      static const char* const names[] = {"x", "y", "z", "w"};
      // Starts as the identity, so an object that leaves out w gets w = 1, not 0.
      float v[4] = {0, 0, 0, 1};
      if (!ReadFloats(node, names, "a Quaternion", path, v, error)) return false;
      // Normalizing lets files give unscaled components: (0, 0, 1, 1) becomes about (0, 0, 0.707,
      // 0.707).
      out = Quaternion{v[0], v[1], v[2], v[3]}.Normalized();
      return true;
    }
    case ValueKind::Color: {
      static const char* const names[] = {"r", "g", "b", "a"};
      // Opaque black until read; a color without alpha stays opaque.
      float v[4] = {0, 0, 0, 1};
      if (!ReadFloats(node, names, "a Color", path, v, error, 3)) return false;
      out = Color{v[0], v[1], v[2], v[3]};
      return true;
    }
    case ValueKind::Rect: {
      static const char* const names[] = {"x", "y", "width", "height"};
      float v[4] = {};
      if (!ReadFloats(node, names, "a Rect", path, v, error)) return false;
      out = Rect{v[0], v[1], v[2], v[3]};
      return true;
    }
    case ValueKind::ObjectRef: {
      // Null is a valid empty reference and needs no resolver, so it is handled before the check
      // for one.
      if (node.is_null()) {
        out = Ref<Object>{};
        return true;
      }
      if (!options.resolveRef) return Fail(error, path, "object references cannot be used here");
      Ref<Object> target;
      // Resolvers return an empty string on success and otherwise the problem, which gets the
      // node's path put in front.
      if (auto problem = options.resolveRef(node, type, target); !problem.empty()) return Fail(error, path, problem);
      out = target;
      return true;
    }
    case ValueKind::Asset: {
      if (node.is_null()) {
        out = AssetValue{};
        return true;
      }
      std::string assetPath;
      // Both "a/b.png" and {"asset": "a/b.png"} are accepted. The object form must have that one
      // member and nothing else.
      if (node.is_string())
        assetPath = node.get<std::string>();
      else if (node.is_object() && node.size() == 1 && node.contains("asset") && node["asset"].is_string())
        assetPath = node["asset"].get<std::string>();
      else
        return Expect(error, path, "an asset path", node);
      if (!options.resolveAsset) return Fail(error, path, "assets cannot be referenced here");
      AssetValue asset;
      if (auto problem = options.resolveAsset(assetPath, type, asset); !problem.empty())
        return Fail(error, path, problem);
      out = std::move(asset);
      return true;
    }
    case ValueKind::List: {
      if (!node.is_array()) return Expect(error, path, "an array", node);
      ValueList list;
      list.reserve(node.size());
      for (std::size_t i = 0; i < node.size(); ++i) {
        Value element;
        // The index becomes a path step, so a bad third element of "/points" is reported at
        // "/points/2".
        if (!ReadJsonValue(node[i], *type.element, options, path + "/" + std::to_string(i), element, error))
          return false;
        list.push_back(std::move(element));
      }
      out = std::move(list);
      return true;
    }
    case ValueKind::Struct: {
      if (!node.is_object()) return Expect(error, path, "an object", node);
      ValueMap map;
      // Only members present in the node enter the map. The struct's codec later applies just
      // those, which is how missing ones keep their defaults.
      for (const auto& [key, member] : node.items()) {
        const FieldInfo* field = type.structInfo->FindField(key);
        const std::string memberPath = path + "/" + Escape(key);
        if (!field) {
          if (options.ignoreUnknownMembers) continue;
          return Fail(error, memberPath, "unknown field \"" + key + "\"");
        }
        Value value;
        if (!ReadJsonValue(member, *field->type, options, memberPath, value, error)) return false;
        map.emplace_back(key, std::move(value));
      }
      out = std::move(map);
      return true;
    }
    case ValueKind::Plain: return Fail(error, path, "a plain object is not stored in files");
    case ValueKind::Choice: {
      // The first choice that accepts the node wins, so their order matters: with a float type
      // ahead of an integer type, 3 would be read as 3.0. The errors of single choices are
      // dropped, and the final one names the choice type as a whole.
      for (const ValueType* choice : type.choices) {
        std::string ignored;
        if (ReadJsonValue(node, *choice, options, path, out, ignored)) return true;
      }
      return Expect(error, path, type.name.c_str(), node);
    }
  }
  // Each case above returns, so only a kind without a case gets here.
  return Fail(error, path, "unsupported value type");
}

Json WriteJsonValue(const Value& value, const ValueType& type, const JsonWriteOptions& options) {
  struct Writer {
    const ValueType& type;
    const JsonWriteOptions& options;
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(bool b) const { return b; }
    // An integer of an enum type is written as the first enumerator name with that number, or as
    // the bare number if none matches; the reader takes both forms.
    Json operator()(std::int64_t i) const {
      if (type.kind == ValueKind::Enum)
        for (const auto& [name, number] : type.enumerators)
          if (number == i) return name;
      return i;
    }
    Json operator()(double d) const { return d; }
    Json operator()(const std::string& s) const { return s; }
    Json operator()(Vector2 v) const { return {{"x", v.x}, {"y", v.y}}; }
    Json operator()(Vector3 v) const { return {{"x", v.x}, {"y", v.y}, {"z", v.z}}; }
    Json operator()(Vector4 v) const { return {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}; }
    Json operator()(Quaternion q) const { return {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}}; }
    Json operator()(Color c) const { return {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }
    Json operator()(Rect r) const { return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }
    Json operator()(const Ref<Object>& r) const {
      if (!r) return nullptr;
      return options.nameRef ? options.nameRef(*r) : Json(nullptr);
    }
    Json operator()(const AssetValue& a) const {
      // Null is written only when there is neither an asset nor a path. An asset without a path is
      // written under its own name.
      if (!a.asset && a.path.empty()) return nullptr;
      return {{"asset", a.path.empty() && a.asset ? a.asset->name() : a.path}};
    }
    Json operator()(const ValueList& list) const {
      Json array = Json::array();
      // A type without an element type is passed on unchanged to the elements.
      for (const auto& e : list) array.push_back(WriteJsonValue(e, type.element ? *type.element : type, options));
      return array;
    }
    Json operator()(const PlainValue&) const { return nullptr; }  // scripts' objects, never saved
    Json operator()(const ValueMap& map) const {
      Json object = Json::object();
      for (const auto& [key, member] : map) {
        // A member's type comes from the struct's field of that name; a member without such a
        // field is written as null, keeping its key.
        const FieldInfo* field = type.structInfo ? type.structInfo->FindField(key) : nullptr;
        object[key] = field ? WriteJsonValue(member, *field->type, options) : Json(nullptr);
      }
      return object;
    }
  };
  return std::visit(Writer{type, options}, value.data);
}

}  // namespace Stage
