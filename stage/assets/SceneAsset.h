#pragma once
// A scene file held as text; each load reads it afresh into new objects. Asset paths in its
// fields resolve through the options it was made with (its bundle or folder).
#include <string>
#include <string_view>

#include "stage/assets/AssetKinds.h"
#include "stage/object/Object.h"
#include "stage/scene/ObjectFile.h"

namespace Stage {

class SceneAsset final : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Scene);

  SceneAsset(std::string path, std::string text, ObjectFileOptions options = {})
      : Object(std::string(BaseNameOf(path))),
        path_(std::move(path)),
        text_(std::move(text)),
        options_(std::move(options)) {}

  // The scene's name: its file name without ".scene.json".
  [[nodiscard]] const std::string& sceneName() const { return name(); }
  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::string& text() const { return text_; }

  // For SceneManager::LoadScene: reads the text into root objects when the load applies.
  [[nodiscard]] SceneSource Source() const {
    return [text = text_, path = path_, options = options_] { return ToSceneContent(ReadScene(text, path, options)); };
  }

 private:
  std::string path_;
  std::string text_;
  ObjectFileOptions options_;
};

}  // namespace Stage
