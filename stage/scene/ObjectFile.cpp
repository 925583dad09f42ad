#include "stage/scene/ObjectFile.h"

#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/core/Transform.h"
#include "stage/files/ReadFile.h"

namespace Stage {
namespace {

struct PendingFields {
  Component* component;
  const Json* fields;
  std::string path;
};

// Two passes: the whole tree first, then the fields, so references may point forward.
class TreeReader {
 public:
  TreeReader(std::string_view fileName, const ObjectFileOptions& options) : fileName_(fileName), options_(options) {}

  std::unique_ptr<SceneObject> ReadObject(const Json& node, const std::string& path) {
    if (!node.is_object()) return Fail(path, std::string("expected an object, got ") + node.type_name());
    for (const auto& [key, value] : node.items())
      if (key != "name" && key != "tag" && key != "layer" && key != "active" && key != "components" &&
          key != "children")
        return Fail(path + "/" + key, "unknown member \"" + key + "\"");
    auto object = SceneObject::CreateDetached(String(node, "name", path, SceneObject::kDefaultName));
    if (!ok()) return nullptr;
    object->setTag(String(node, "tag", path, "Untagged"));
    if (node.contains("layer")) {
      if (!node["layer"].is_number_integer() || node["layer"].get<std::int64_t>() < 0 ||
          node["layer"].get<std::int64_t>() > 31)
        return Fail(path + "/layer", "expected a layer number from 0 to 31");
      object->setLayer(node["layer"].get<int>());
    }
    if (node.contains("active")) {
      if (!node["active"].is_boolean()) return Fail(path + "/active", "expected a boolean");
      object->SetActive(node["active"].get<bool>());
    }
    if (!ok()) return nullptr;
    if (node.contains("components") && !ReadComponents(*object, node["components"], path + "/components"))
      return nullptr;
    if (node.contains("children")) {
      const Json& children = node["children"];
      if (!children.is_array()) return Fail(path + "/children", "expected an array");
      for (std::size_t i = 0; i < children.size(); ++i) {
        auto child = ReadObject(children[i], path + "/children/" + std::to_string(i));
        if (!child) return nullptr;
        object->AddChild(std::move(child));
      }
    }
    return object;
  }

  // Field values once every object exists; `roots` are where reference paths start.
  bool ReadFields(std::span<SceneObject* const> roots, bool pathsStartAtRootName) {
    roots_ = roots;
    pathsStartAtRootName_ = pathsStartAtRootName;
    JsonReadOptions read;
    read.resolveRef = [this](const Json& node, const ValueType& type, Ref<Object>& out) {
      return ResolveRef(node, type, out);
    };
    if (options_.resolveAsset) read.resolveAsset = options_.resolveAsset;
    for (const auto& pending : pending_) {
      const TypeInfo& type = pending.component->GetType();
      for (const auto& [key, value] : pending.fields->items()) {
        const std::string fieldPath = pending.path + "/" + key;
        const FieldInfo* field = type.FindField(key);
        if (!field) {
          Fail(fieldPath, "unknown field \"" + key + "\" of " + type.name);
          return false;
        }
        Value parsed;
        std::string problem;
        if (!ReadJsonValue(value, *field->type, read, fieldPath, parsed, problem)) {
          error_ = Prefix() + problem;
          return false;
        }
        if (auto rejected = field->set(pending.component, parsed); !rejected.empty()) {
          Fail(fieldPath, rejected);
          return false;
        }
      }
    }
    return true;
  }

  [[nodiscard]] bool ok() const { return error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  std::nullptr_t Fail(const std::string& path, const std::string& what) {
    if (error_.empty()) error_ = Prefix() + (path.empty() ? "/" : path) + ": " + what;
    return nullptr;
  }

 private:
  std::string Prefix() const { return std::string(fileName_) + ": "; }

  std::string String(const Json& node, const char* key, const std::string& path, std::string fallback) {
    if (!node.contains(key)) return fallback;
    if (!node[key].is_string()) {
      Fail(path + "/" + key, "expected a string");
      return {};
    }
    return node[key].get<std::string>();
  }

  bool ReadComponents(SceneObject& object, const Json& list, const std::string& path) {
    if (!list.is_array()) return Fail(path, "expected an array"), false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& entry = list[i];
      const std::string entryPath = path + "/" + std::to_string(i);
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        return Fail(entryPath, "expected an object with a \"type\" text"), false;
      for (const auto& [key, value] : entry.items())
        if (key != "type" && key != "enabled" && key != "fields")
          return Fail(entryPath + "/" + key, "unknown member \"" + key + "\""), false;
      const std::string typeName = entry["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::Instance().FindComponent(typeName);
      if (!type) return Fail(entryPath + "/type", "unknown component type \"" + typeName + "\""), false;
      if (!type->create) return Fail(entryPath + "/type", "component type \"" + typeName + "\" is abstract"), false;
      Component& component = object.AddComponent(*type);
      if (entry.contains("enabled")) {
        auto* behaviour = dynamic_cast<Behaviour*>(&component);
        if (!behaviour || !entry["enabled"].is_boolean())
          return Fail(entryPath + "/enabled", "expected a boolean on a behaviour"), false;
        behaviour->setEnabled(entry["enabled"].get<bool>());
      }
      if (entry.contains("fields")) {
        if (!entry["fields"].is_object()) return Fail(entryPath + "/fields", "expected an object"), false;
        pending_.push_back({&component, &entry["fields"], entryPath + "/fields"});
      }
    }
    return true;
  }

  std::string ResolveRef(const Json& node, const ValueType& type, Ref<Object>& out) const {
    if (!node.is_object() || !node.contains("ref") || !node["ref"].is_string())
      return "expected a reference {\"ref\": \"path\"}";
    std::string_view path = node["ref"].get_ref<const std::string&>();
    SceneObject* target = Find(path);
    if (!target) return "no object at \"" + std::string(path) + "\"";
    const TypeInfo* wanted = type.componentType ? &type.componentType() : nullptr;
    if (node.contains("type")) {
      if (!node["type"].is_string()) return "expected a component type name";
      wanted = TypeRegistry::Instance().FindComponent(node["type"].get<std::string>());
      if (!wanted) return "unknown component type \"" + node["type"].get<std::string>() + "\"";
    }
    if (!wanted) {
      if (type.accepts && !type.accepts(*target)) return "\"" + std::string(path) + "\" is not a " + type.name;
      out = Ref<Object>(target);
      return {};
    }
    Component* component = target->GetComponent(*wanted);
    if (!component || (type.accepts && !type.accepts(*component)))
      return "\"" + std::string(path) + "\" has no " + wanted->name;
    out = Ref<Object>(component);
    return {};
  }

  SceneObject* Find(std::string_view path) const {
    if (roots_.empty()) return nullptr;
    SceneObject* start = roots_.front();
    if (pathsStartAtRootName_) {
      const std::string_view first = path.substr(0, path.find('/'));
      start = nullptr;
      for (SceneObject* r : roots_)
        if (r->name() == first) start = r;
      if (!start) return nullptr;
      path = first.size() == path.size() ? std::string_view{} : path.substr(first.size() + 1);
    }
    Transform* t = start->transform().Find(path);
    return t ? &t->sceneObject() : nullptr;
  }

  std::string_view fileName_;
  const ObjectFileOptions& options_;
  std::string error_;
  std::vector<PendingFields> pending_;
  std::span<SceneObject* const> roots_;
  bool pathsStartAtRootName_ = false;
};

bool Parse(std::string_view text, std::string_view fileName, Json& out, std::string& error) {
  try {
    out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    error = std::string(fileName) + ": not valid JSON (" + e.what() + ")";
    return false;
  }
}

std::string PathFrom(const SceneObject& root, const SceneObject& target) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &target; o && o != &root; o = o->parent()) chain.push_back(o);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->name();
  }
  return path;
}

Json WriteObject(const SceneObject& object, const JsonWriteOptions& write) {
  Json node = {{"name", object.name()}, {"tag", object.tag()}, {"layer", object.layer()}, {"active", object.activeSelf()}};
  Json components = Json::array();
  for (const auto& c : object.components()) {
    const TypeInfo& type = c->GetType();
    Json entry = {{"type", type.name}};
    if (const auto* b = dynamic_cast<const Behaviour*>(c.get())) entry["enabled"] = b->enabled();
    Json fields = Json::object();
    for (const FieldInfo& f : type.fields) fields[f.name] = WriteJsonValue(f.get(c.get()), *f.type, write);
    if (!fields.empty()) entry["fields"] = std::move(fields);
    components.push_back(std::move(entry));
  }
  node["components"] = std::move(components);
  if (!object.children().empty()) {
    Json children = Json::array();
    for (const auto& child : object.children()) children.push_back(WriteObject(*child, write));
    node["children"] = std::move(children);
  }
  return node;
}

}  // namespace

TreeReadResult ReadTemplate(std::string_view text, std::string_view fileName, const ObjectFileOptions& options) {
  Json document;
  TreeReadResult result;
  if (!Parse(text, fileName, document, result.error)) return result;
  TreeReader reader(fileName, options);
  auto root = reader.ReadObject(document, "");
  SceneObject* roots[] = {root.get()};
  if (!root || !reader.ReadFields(roots, false)) {
    result.error = reader.error();
    return result;  // the partial tree is freed here; it never ran a lifecycle call
  }
  result.root = std::move(root);
  return result;
}

SceneContent ReadScene(std::string_view text, std::string_view fileName, const ObjectFileOptions& options) {
  Json document;
  SceneContent content;
  if (!Parse(text, fileName, document, content.error)) return content;
  TreeReader reader(fileName, options);
  if (!document.is_object() || !document.contains("roots") || !document["roots"].is_array()) {
    reader.Fail("", "expected an object with a \"roots\" array");
    content.error = reader.error();
    return content;
  }
  for (const auto& [key, value] : document.items())
    if (key != "name" && key != "roots") reader.Fail("/" + key, "unknown member \"" + key + "\"");
  std::vector<std::unique_ptr<SceneObject>> roots;
  const Json& list = document["roots"];
  for (std::size_t i = 0; i < list.size() && reader.ok(); ++i)
    if (auto root = reader.ReadObject(list[i], "/roots/" + std::to_string(i))) roots.push_back(std::move(root));
  std::vector<SceneObject*> raw;
  for (auto& r : roots) raw.push_back(r.get());
  if (!reader.ok() || !reader.ReadFields(raw, true)) {
    content.error = reader.error();
    return content;
  }
  content.roots = std::move(roots);
  return content;
}

SceneSource SceneFileSource(std::string path, ObjectFileOptions options) {
  return [path = std::move(path), options = std::move(options)]() -> SceneContent {
    std::string error;
    const auto text = Files::ReadWholeText(path, error);
    if (!text) return SceneContent{{}, "cannot open the scene file: " + error};
    return ReadScene(*text, path, options);
  };
}

Json WriteTemplate(const SceneObject& root) {
  JsonWriteOptions write;
  write.nameRef = [&root](const Object& target) -> Json {
    const SceneObject* object = dynamic_cast<const SceneObject*>(&target);
    Json ref = Json::object();
    if (const auto* c = dynamic_cast<const Component*>(&target)) {
      object = &c->sceneObject();
      ref["type"] = c->GetType().name;
    }
    if (!object || !object->transform().IsChildOf(root.transform())) return nullptr;
    ref["ref"] = PathFrom(root, *object);
    return ref;
  };
  return WriteObject(root, write);
}

}  // namespace Stage
