/*
 * Keeps shader properties in one map per value type, filled from a material file or by setters.
 * The same name can exist in several maps at once, and each getter looks only in its own.
 */
#include "stage/assets/Material.h"

namespace Stage {

Material::Material(std::string name, const MaterialFile& file)
    : Object(std::move(name)), shader_(file.shader), renderQueue_(file.renderQueue) {
  // Assigning by key means that a name listed twice keeps its last value.
  for (const auto& p : file.floats) floats_[p.name] = p.value;
  for (const auto& p : file.colors) colors_[p.name] = p.value;
  for (const auto& p : file.vectors) vectors_[p.name] = p.value;
  for (const auto& p : file.textures) textures_[p.name] = p.value;
}

// The maps are copied, so later sets stay separate, but texture pointers still refer to the same
// textures.
std::shared_ptr<Material> Material::Instantiate() const {
  auto copy = std::make_shared<Material>(name() + " (Instance)", shader_, renderQueue_);
  copy->floats_ = floats_;
  copy->colors_ = colors_;
  copy->vectors_ = vectors_;
  copy->textures_ = textures_;
  return copy;
}

namespace {
template <class Map, class T>
T Find(const Map& map, std::string_view key, T fallback) {
  auto it = map.find(key);
  return it == map.end() ? fallback : it->second;
}
}  // namespace

float Material::GetFloat(std::string_view property) const { return Find(floats_, property, 0.0f); }
Color Material::GetColor(std::string_view property) const { return Find(colors_, property, Color::white()); }
Vector4 Material::GetVector(std::string_view property) const { return Find(vectors_, property, Vector4{}); }
std::shared_ptr<Texture2D> Material::GetTexture(std::string_view property) const {
  return Find(textures_, property, std::shared_ptr<Texture2D>{});
}
// Tells a property that was set to its default from one never set, which the getters cannot; a
// texture set to null counts as present.
bool Material::HasProperty(std::string_view property) const {
  return floats_.contains(property) || colors_.contains(property) || vectors_.contains(property) ||
         textures_.contains(property);
}

}  // namespace Stage
