#pragma once
// Template and scene files: JSON trees of objects with their components' field values.
//
//   {"name": "Bar", "tag": "Untagged", "layer": 5, "active": true,
//    "components": [{"type": "RectTransform", "fields": {"sizeDelta": {"x": 700, "y": 100}}},
//                   {"type": "ClearBar", "enabled": true, "fields": {"startPos": {"ref": "Start"}}}],
//    "children": [{"name": "Start", "components": [{"type": "RectTransform"}]}]}
//
// A scene file is {"name": "...", "roots": [object, ...]}. References name objects by path:
// inside a template from its root ("" is the root), inside a scene from the roots ("Canvas/Bar").
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/SceneManager.h"
#include "stage/core/SceneObject.h"
#include "stage/object/Result.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

struct ObjectFileOptions {
  // Resolves asset paths met in fields; without it, asset fields must be null.
  std::function<std::string(std::string_view path, const ValueType& type, AssetValue& out)> resolveAsset;
};

// Objects nested deeper are refused: the engine walks its trees recursively (activation,
// destruction, copies), and scenes arrive in downloaded bundles.
inline constexpr std::size_t kMaxTreeDepth = 1000;

using SceneRoots = std::vector<std::unique_ptr<SceneObject>>;

// A detached tree, or "<file>: <json path>: <problem>". Reading takes time in proportion to
// the number of objects, however deep they nest.
[[nodiscard]] Result<std::unique_ptr<SceneObject>> ReadTemplate(std::string_view text, std::string_view fileName,
                                                                const ObjectFileOptions& options = {});
[[nodiscard]] Result<SceneRoots> ReadScene(std::string_view text, std::string_view fileName,
                                           const ObjectFileOptions& options = {});
// The scene manager's form of a read scene.
[[nodiscard]] SceneContent ToSceneContent(Result<SceneRoots> read);

// A scene source reading a scene file from disk when the load applies.
[[nodiscard]] SceneSource SceneFileSource(std::string path, ObjectFileOptions options = {});

// The file form of a tree (dumps, saving authored content). References inside the tree are
// written as paths from its root; others as null.
[[nodiscard]] Json WriteTemplate(const SceneObject& root);

}  // namespace Stage
