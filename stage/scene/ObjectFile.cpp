/*
 * Turns JSON text into detached object trees and writes trees back as JSON. Reading goes through
 * one TreeReader per document: ReadTree builds the objects and components and queues their field
 * values, then ReadFields sets those values and resolves references by walking names from the
 * roots. The first error is kept and ends the read, with the JSON path of the offending node
 * worked out from the partly built tree. The queue points into both the parsed document and the
 * tree, so both must stay alive until ReadFields returns. Templates and scenes differ in how roots
 * are listed and in where reference paths begin.
 */
#include "stage/scene/ObjectFile.h"

#include <algorithm>
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/core/Transform.h"
#include "stage/files/ReadFile.h"
#include "stage/reflect/JsonParse.h"

namespace Stage {
namespace {

// One component's "fields" object, held back until the whole tree exists. The pointers own
// nothing; object and componentIndex serve only to build the path of an error.
struct PendingFields {
  Component* component;
  const Json* fields;
  const SceneObject* object;
  std::size_t componentIndex;
};

// Two passes: the whole tree first, then the fields, so references may point forward.
// Each object joins its parent before its own children are read (joining a finished deep
// subtree would walk all of it), and error paths are only spelled out for the error.
class TreeReader {
 public:
  // Keeps a view of the file name and a reference to the options, so the caller's originals must
  // outlive the reader.
  TreeReader(std::string_view fileName, const ObjectFileOptions& options, bool scene)
      : fileName_(fileName), options_(options), scene_(scene) {}

  // Where a node of the file sits: the n-th child of `parent`, or the n-th root.
  struct Place {
    // Null for a root. A node is located this way because it may fail before its object exists or
    // has joined a parent.
    const SceneObject* parent;
    std::size_t index;
  };

  std::unique_ptr<SceneObject> ReadTree(const Json& node, std::size_t rootIndex) {
    auto root = NewObject(node, Place{nullptr, rootIndex});
    if (!root) return nullptr;
    // Recorded before the children are read, since an error below this root looks up its index
    // here. Handing the unique_ptr on later does not move the object, so the raw pointer stays
    // valid.
    rootIndex_.emplace_back(root.get(), rootIndex);
    if (!ReadChildren(node, *root, 1)) return nullptr;
    return root;
  }

  // Field values once every object exists; `roots` are where reference paths start.
  bool ReadFields(std::span<SceneObject* const> roots, bool pathsStartAtRootName) {
    // Only a view: the caller's array of roots has to last through this call.
    roots_ = roots;
    pathsStartAtRootName_ = pathsStartAtRootName;
    JsonReadOptions read;
    read.resolveRef = [this](const Json& node, const ValueType& type, Ref<Object>& out) {
      return ResolveRef(node, type, out);
    };
    if (options_.resolveAsset) read.resolveAsset = options_.resolveAsset;
    for (const auto& pending : pending_) {
      const TypeInfo& type = pending.component->GetType();
      // Fields are set in the order the document yields them. A field the file leaves out is not
      // touched and keeps the value the component was created with.
      for (const auto& [key, value] : pending.fields->items()) {
        const FieldInfo* field = type.FindField(key);
        if (!field) return FailAt(pending, "/" + key + ": unknown field \"" + key + "\" of " + type.name);
        Value parsed;
        std::string problem;
        if (!ReadJsonValue(value, *field->type, read, "/" + key, parsed, problem)) return FailAt(pending, problem);
        // The setter answers with a problem text, and an empty one means the value was taken.
        if (auto rejected = field->set(pending.component, parsed); !rejected.empty())
          return FailAt(pending, "/" + key + ": " + rejected);
      }
    }
    return true;
  }

  [[nodiscard]] bool ok() const { return error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  // Later errors are dropped, so the message names the first cause. The null result lets functions
  // returning a pointer fail in one statement; those returning bool add ", false".
  std::nullptr_t Fail(const std::string& path, const std::string& what) {
    if (error_.empty()) error_ = Prefix() + (path.empty() ? "/" : path) + ": " + what;
    return nullptr;
  }

 private:
  std::string Prefix() const { return std::string(fileName_) + ": "; }

  // The JSON path of a node: walked up once, when an error names it.
  std::string PathOf(Place place) const {
    // Steps are gathered from the node upwards and written out in reverse. For child 3 of child 0
    // of scene root 2, steps become {3, 0}, the root lookup gives "/roots/2", and the result is
    // "/roots/2/children/0/children/3".
    std::vector<std::size_t> steps{place.index};
    const SceneObject* root = nullptr;
    for (const SceneObject* o = place.parent; o; o = o->parent()) {
      if (!o->parent()) {
        root = o;
        break;
      }
      const auto siblings = o->parent()->children();
      const auto at = std::find_if(siblings.begin(), siblings.end(), [o](const auto& c) { return c.get() == o; });
      steps.push_back(static_cast<std::size_t>(at - siblings.begin()));
    }
    std::string path;
    if (root) {
      for (const auto& [object, index] : rootIndex_)
        if (object == root) path = scene_ ? "/roots/" + std::to_string(index) : "";
    } else {
      // Without a parent the node is itself a root, so its only step is the root number and must
      // not appear again as a child. A template has one root, whose path is empty.
      path = scene_ ? "/roots/" + std::to_string(steps.back()) : "";
      steps.pop_back();
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) path += "/children/" + std::to_string(*it);
    return path;
  }
  // For an object already in the tree: finds its position among its siblings, then goes on as for
  // a node.
  std::string PathOf(const SceneObject& object) const {
    const SceneObject* parent = object.parent();
    if (!parent) {
      for (const auto& [root, index] : rootIndex_)
        if (root == &object) return PathOf(Place{nullptr, index});
      return PathOf(Place{nullptr, 0});
    }
    const auto siblings = parent->children();
    const auto at = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == &object; });
    return PathOf(Place{parent, static_cast<std::size_t>(at - siblings.begin())});
  }
  // The problem text begins with the path inside the fields, so the parts join to something like
  // "/roots/0/components/1/fields/speed: unknown field". The path is not worked out if an error is
  // already held.
  bool FailAt(const PendingFields& pending, const std::string& problem) {
    if (error_.empty())
      error_ = Prefix() + PathOf(*pending.object) + "/components/" + std::to_string(pending.componentIndex) +
               "/fields" + problem;
    return false;
  }
  std::nullptr_t FailAt(Place place, const std::string& member, const std::string& what) {
    return Fail(PathOf(place) + member, what);
  }

  // The object of one node with its own members and components, not yet its children.
  std::unique_ptr<SceneObject> NewObject(const Json& node, Place place) {
    // Takes the place as an argument because the new object has no parent yet, so its path could
    // not be found from the object itself.
    if (!node.is_object()) return FailAt(place, "", std::string("expected an object, got ") + node.type_name());
    // Members outside this set are refused, so a misspelt one is reported instead of being
    // silently ignored.
    for (const auto& [key, value] : node.items())
      if (key != "name" && key != "tag" && key != "layer" && key != "active" && key != "components" &&
          key != "children")
        return FailAt(place, "/" + key, "unknown member \"" + key + "\"");
    auto object = SceneObject::CreateDetached(String(node, "name", place, SceneObject::kDefaultName));
    // String returns an empty text after an error, which looks like a valid empty name; only ok()
    // tells the two apart. The same holds for the tag, checked further down.
    if (!ok()) return nullptr;
    object->setTag(String(node, "tag", place, "Untagged"));
    if (node.contains("layer")) {
      // The type test comes first, so the range is only read from an integer; 3.0 is a
      // floating-point number in JSON terms here and is refused.
      if (!node["layer"].is_number_integer() || node["layer"].get<std::int64_t>() < 0 ||
          node["layer"].get<std::int64_t>() > 31)
        return FailAt(place, "/layer", "expected a layer number from 0 to 31");
      object->setLayer(node["layer"].get<int>());
    }
    if (node.contains("active")) {
      if (!node["active"].is_boolean()) return FailAt(place, "/active", "expected a boolean");
      object->SetActive(node["active"].get<bool>());
    }
    if (!ok()) return nullptr;
    if (node.contains("components") && !ReadComponents(*object, node["components"], place)) return nullptr;
    return object;
  }

  // `depth` counts the objects from the root down to `object`, both included.
  bool ReadChildren(const Json& node, SceneObject& object, std::size_t depth) {
    if (!node.contains("children")) return true;
    const Json& children = node["children"];
    if (!children.is_array()) return Fail(PathOf(object) + "/children", "expected an array"), false;
    // The root has depth 1, so an object at depth 1000 may have an empty children array but no
    // child. Refusing here also bounds the recursion of this function.
    if (!children.empty() && depth >= kMaxTreeDepth)
      return Fail(PathOf(object) + "/children",
                  "objects nested deeper than " + std::to_string(kMaxTreeDepth) + " levels"),
             false;
    for (std::size_t i = 0; i < children.size(); ++i) {
      auto child = NewObject(children[i], Place{&object, i});
      if (!child) return false;
      // Joining first also lets PathOf climb from any deeper node to the root when that node has
      // an error.
      SceneObject& added = object.AddChild(std::move(child));
      if (!ReadChildren(children[i], added, depth + 1)) return false;
    }
    return true;
  }

  // A missing member gives the fallback; one of the wrong type records an error and gives an empty
  // text, so callers must check ok().
  std::string String(const Json& node, const char* key, Place place, std::string fallback) {
    if (!node.contains(key)) return fallback;
    if (!node[key].is_string()) {
      FailAt(place, std::string("/") + key, "expected a string");
      return {};
    }
    return node[key].get<std::string>();
  }

  // Adds components in file order and sets their enabled state, but only queues their fields,
  // since a reference may name an object not yet read.
  bool ReadComponents(SceneObject& object, const Json& list, Place place) {
    if (!list.is_array()) return FailAt(place, "/components", "expected an array"), false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& entry = list[i];
      const std::string entryPath = "/components/" + std::to_string(i);
      if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        return FailAt(place, entryPath, "expected an object with a \"type\" text"), false;
      for (const auto& [key, value] : entry.items())
        if (key != "type" && key != "enabled" && key != "fields")
          return FailAt(place, entryPath + "/" + key, "unknown member \"" + key + "\""), false;
      const std::string typeName = entry["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::Instance().FindComponent(typeName);
      if (!type) return FailAt(place, entryPath + "/type", "unknown component type \"" + typeName + "\""), false;
      // A type without a create function is registered but cannot be instantiated, so it is
      // stopped before AddComponent.
      if (!type->create)
        return FailAt(place, entryPath + "/type", "component type \"" + typeName + "\" is abstract"), false;
      Component& component = object.AddComponent(*type);
      if (entry.contains("enabled")) {
        // Only behaviours have an enabled state. On another component the member is an error even
        // when it holds a boolean.
        auto* behaviour = dynamic_cast<Behaviour*>(&component);
        if (!behaviour || !entry["enabled"].is_boolean())
          return FailAt(place, entryPath + "/enabled", "expected a boolean on a behaviour"), false;
        behaviour->setEnabled(entry["enabled"].get<bool>());
      }
      if (entry.contains("fields")) {
        if (!entry["fields"].is_object()) return FailAt(place, entryPath + "/fields", "expected an object"), false;
        pending_.push_back({&component, &entry["fields"], &object, i});
      }
    }
    return true;
  }

  // Returns the problem, or an empty text once `out` is set. The reference names an object by
  // path; whether that object or one of its components is stored depends on the type wanted.
  std::string ResolveRef(const Json& node, const ValueType& type, Ref<Object>& out) const {
    if (!node.is_object() || !node.contains("ref") || !node["ref"].is_string())
      return "expected a reference {\"ref\": \"path\"}";
    std::string_view path = node["ref"].get_ref<const std::string&>();
    SceneObject* target = Find(path);
    if (!target) return "no object at \"" + std::string(path) + "\"";
    // The field's own component type is the default, and a "type" in the file replaces it. That
    // helps a field of a general type pick one particular component; `accepts` still has the last
    // word.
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

  // In a scene the part before the first slash picks the root: "Canvas/Bar" selects root "Canvas"
  // and leaves "Bar" for the transform search, while plain "Canvas" leaves an empty path. In a
  // template the whole path is searched from the single root.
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
  bool scene_;
  // Empty means no error so far; ok() rests on this.
  std::string error_;
  std::vector<PendingFields> pending_;
  // Position of each root in the file, needed because an object does not know its own place among
  // the roots.
  std::vector<std::pair<const SceneObject*, std::size_t>> rootIndex_;
  std::span<SceneObject* const> roots_;
  bool pathsStartAtRootName_ = false;
};

Result<Json> Parse(std::string_view text, std::string_view fileName) {
  auto document = ParseJson(text);
  if (!document) return Failure{std::string(fileName) + ": " + document.error()};
  return document;
}

// Joins names from just below `root` down to `target`, leaving out the root's name as template
// references do. For Start under Bar under the root this gives "Bar/Start"; for the root itself,
// an empty text.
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

// Writes the object's own active flag, not the state it gets from its parents, so reading the file
// back restores the flag level by level. Empty fields and children are left out.
Json WriteObject(const SceneObject& object, const JsonWriteOptions& write) {
  Json node = {
      {"name", object.name()}, {"tag", object.tag()}, {"layer", object.layer()}, {"active", object.activeSelf()}};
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

Result<std::unique_ptr<SceneObject>> ReadTemplate(std::string_view text, std::string_view fileName,
                                                  const ObjectFileOptions& options) {
  auto document = Parse(text, fileName);
  if (!document) return document.failure();
  TreeReader reader(fileName, options, false);
  auto root = reader.ReadTree(*document, 0);
  // May hold null after a failed read; the test below looks at `root` first, so ReadFields is not
  // reached then.
  SceneObject* roots[] = {root.get()};
  // On failure the partial tree is freed here; it never ran a lifecycle call.
  if (!root || !reader.ReadFields(roots, false)) return Failure{reader.error()};
  return root;
}

Result<SceneRoots> ReadScene(std::string_view text, std::string_view fileName, const ObjectFileOptions& options) {
  auto document = Parse(text, fileName);
  if (!document) return document.failure();
  TreeReader reader(fileName, options, true);
  // The comma expression records the error first and then reads it back, which gives the message
  // the usual file and path prefix.
  if (!document->is_object() || !document->contains("roots") || !(*document)["roots"].is_array())
    return Failure{(reader.Fail("", "expected an object with a \"roots\" array"), reader.error())};
  // An unknown member does not return at once: the recorded error keeps the root loop from
  // starting and is reported after it.
  for (const auto& [key, value] : document->items())
    if (key != "name" && key != "roots") reader.Fail("/" + key, "unknown member \"" + key + "\"");
  SceneRoots roots;
  const Json& list = (*document)["roots"];
  for (std::size_t i = 0; i < list.size() && reader.ok(); ++i)
    if (auto root = reader.ReadTree(list[i], i)) roots.push_back(std::move(root));
  // Collected once all roots are read, so a reference in the first root may lead into the last.
  std::vector<SceneObject*> raw;
  for (auto& r : roots) raw.push_back(r.get());
  if (!reader.ok() || !reader.ReadFields(raw, true)) return Failure{reader.error()};
  return roots;
}

SceneContent ToSceneContent(Result<SceneRoots> read) {
  if (!read) return SceneContent{{}, read.error()};
  return SceneContent{std::move(*read), {}};
}

SceneSource SceneFileSource(std::string path, ObjectFileOptions options) {
  // Path and options are moved into the function because it runs after this call has returned. The
  // file is read anew at each call, and a failure to open it comes back as the content's error
  // text.
  return [path = std::move(path), options = std::move(options)]() -> SceneContent {
    std::string error;
    const auto text = Files::ReadWholeText(path, error);
    if (!text) return SceneContent{{}, "cannot open the scene file: " + error};
    return ToSceneContent(ReadScene(*text, path, options));
  };
}

Json WriteTemplate(const SceneObject& root) {
  JsonWriteOptions write;
  write.nameRef = [&root](const Object& target) -> Json {
    // A component is named by its owner's path plus its type, the form ResolveRef reads back. A
    // target outside the tree has no such path and becomes JSON null.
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
