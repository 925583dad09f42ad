#pragma once
// A shader by name, a render queue and named properties (numbers, colours, vectors,
// textures). Graphics share a material; Instantiate gives one a copy of its own to change.
//
// File form (".material.json"):
//   {"shader": "UI/Default", "renderQueue": 3000,
//    "floats": [{"name": "_Radius", "value": 0.5}], "colors": [{"name": "_Color", "value": {"r": 1, "g": 1, "b": 1}}],
//    "vectors": [{"name": "_Rect", "value": {"x": 0, "y": 0, "z": 1, "w": 1}}],
//    "textures": [{"name": "_MainTex", "value": "Assets/Res/ui/mask.png"}]}
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/assets/AssetKinds.h"
#include "stage/assets/Texture2D.h"
#include "stage/math/Color.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

template <class T>
struct MaterialPropertyRecord {
  std::string name;
  T value{};
  static void Reflect(StructBuilder<MaterialPropertyRecord>& s) {
    s.Field("name", &MaterialPropertyRecord::name).Field("value", &MaterialPropertyRecord::value);
  }
};

struct MaterialFile {
  std::string shader;
  int renderQueue = 2000;  // opaque geometry, as Material::kGeometryQueue
  std::vector<MaterialPropertyRecord<float>> floats;
  std::vector<MaterialPropertyRecord<Color>> colors;
  std::vector<MaterialPropertyRecord<Vector4>> vectors;
  std::vector<MaterialPropertyRecord<std::shared_ptr<Texture2D>>> textures;
  static void Reflect(StructBuilder<MaterialFile>& s) {
    s.Field("shader", &MaterialFile::shader)
        .Field("renderQueue", &MaterialFile::renderQueue)
        .Field("floats", &MaterialFile::floats)
        .Field("colors", &MaterialFile::colors)
        .Field("vectors", &MaterialFile::vectors)
        .Field("textures", &MaterialFile::textures);
  }
};

class Material final : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Material);
  // The queue of opaque geometry, used when a file names none.
  static constexpr int kGeometryQueue = 2000;

  Material(std::string name, std::string shader, int renderQueue = kGeometryQueue)
      : Object(std::move(name)), shader_(std::move(shader)), renderQueue_(renderQueue) {}
  Material(std::string name, const MaterialFile& file);

  // A copy with its own properties, named "<name> (Instance)".
  [[nodiscard]] std::shared_ptr<Material> Instantiate() const;

  [[nodiscard]] const std::string& shader() const { return shader_; }
  void setShader(std::string shader) { shader_ = std::move(shader); }
  [[nodiscard]] int renderQueue() const { return renderQueue_; }
  void setRenderQueue(int queue) { renderQueue_ = queue; }

  void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
  void SetColor(std::string_view property, Color value) { colors_[std::string(property)] = value; }
  void SetVector(std::string_view property, Vector4 value) { vectors_[std::string(property)] = value; }
  void SetTexture(std::string_view property, std::shared_ptr<Texture2D> value) {
    textures_[std::string(property)] = std::move(value);
  }
  // Unset properties read as 0, white, zero and null, as a shader's defaults would.
  [[nodiscard]] float GetFloat(std::string_view property) const;
  [[nodiscard]] Color GetColor(std::string_view property) const;
  [[nodiscard]] Vector4 GetVector(std::string_view property) const;
  [[nodiscard]] std::shared_ptr<Texture2D> GetTexture(std::string_view property) const;
  [[nodiscard]] bool HasProperty(std::string_view property) const;

 private:
  std::string shader_;
  int renderQueue_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> textures_;
};

}  // namespace Stage
