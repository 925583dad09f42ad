#include "game/core/analysis/BlockHelper.h"

#include <cmath>
#include <cstring>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"

namespace Game::Korrow {
namespace {

// Transforms carry float noise (a rotation of 45 degrees reads back as 44.99998); values
// this close to a whole number are that number before they are cut to an integer.
std::int32_t WholeUnits(float value) {
  const double nearest = std::round(static_cast<double>(value));
  const double v =
      std::fabs(static_cast<double>(value) - nearest) < 1e-3 ? nearest : std::trunc(static_cast<double>(value));
  if (!(v >= INT32_MIN && v <= INT32_MAX)) return 0;
  return static_cast<std::int32_t>(v);
}

// The z of the Euler angles of `rotation`. Most tiles are not turned at all: the angles of
// the identity, bit for bit, are worked out once.
float LocalAngle(const Stage::Quaternion& rotation) {
  static constexpr Stage::Quaternion kIdentity = Stage::Quaternion::identity();
  static const float identityAngle = kIdentity.eulerAngles().z;
  if (std::memcmp(&rotation, &kIdentity, sizeof rotation) == 0) return identityAngle;
  return rotation.eulerAngles().z;
}

}  // namespace

void BlockHelper::Reflect(Stage::TypeBuilder<BlockHelper>& t) {
  t.Base<Stage::Behaviour>()
      .Field("blockData", &BlockHelper::blockData)
      .Field("sprites", &BlockHelper::sprites)
      .Field("childern", &BlockHelper::childern)
      .Field("id", &BlockHelper::id)
      .Field("weight", &BlockHelper::weight);
}

std::string BlockHelper::Describe(std::int32_t layer) const {
  return "tile \"" + sceneObject().name() + "\" (id " + std::to_string(blockData.id) + ") on layer " +
         std::to_string(layer);
}

bool BlockHelper::ShowSprite(std::int32_t layer) {
  if (layer < 0 || static_cast<std::size_t>(layer) >= sprites.size()) {
    Stage::Log::Error(Describe(layer) + ": the layer has no preview picture (" + std::to_string(sprites.size()) +
                      " set)");
    return false;
  }
  Stage::Image* shown = image();
  if (!shown) {
    Stage::Log::Error(Describe(layer) + ": the tile has no image to show its layer's picture on");
    return false;
  }
  // Sorting shows every tile's picture again: the same one is not taken again, which would
  // count its owners up and down.
  if (const auto& picture = sprites[static_cast<std::size_t>(layer)]; shown->sprite != picture) shown->sprite = picture;
  return true;
}

bool BlockHelper::SetGrey(bool gray) {
  Stage::Graphic* shown = graphic();
  if (!shown) {
    Stage::Log::Error(Describe(blockData.l) + ": the tile has no graphic to grey");
    return false;
  }
  shown->color = gray ? Stage::Color::grey() : Stage::Color::white();
  return true;
}

Stage::Graphic* BlockHelper::graphic() {
  // Looked up on first use and again whenever the cached reference is empty, so a tile without a
  // graphic searches on every call.
  if (!_graphic) _graphic = Stage::Ref<Stage::Graphic>(sceneObject().GetComponentInChildren<Stage::Graphic>(true));
  return _graphic.get();
}

Stage::Image* BlockHelper::image() {
  if (!_image) _image = Stage::Ref<Stage::Image>(sceneObject().GetComponentInChildren<Stage::Image>(true));
  return _image.get();
}

bool BlockHelper::SetData(const BlockData& data) {
  // The record is stored even when the picture cannot be shown, so false does not mean the old
  // data was kept.
  blockData = data;
  return ShowSprite(data.l);
}

bool BlockHelper::SetLayer(std::int32_t layer) {
  blockData.l = layer;
  return ShowSprite(layer);
}

const BlockData& BlockHelper::Export() {
  const Stage::Vector3 position = transform().localPosition();
  blockData.p = {WholeUnits(position.x), WholeUnits(position.y)};
  float angle = LocalAngle(transform().localRotation());
  if (std::isfinite(angle)) {
    // Euler angles read back within (-360, 360], so the loops run at most once.
    while (angle < 0) angle += 360;
    while (angle > 360) angle -= 360;
  } else {
    angle = 0;
  }
  blockData.a = WholeUnits(angle);
  blockData.id = id;
  blockData.w = weight;
  blockData.c.clear();
  for (const auto& child : childern)
    if (const BlockHelper* live = child.get()) blockData.c.push_back(live->id);
  return blockData;
}

// Both sides of a cover are recorded together: this tile lists the lower one, whose weight rises
// by one.
void BlockHelper::AddChild(BlockHelper& helper) {
  helper.AddWeight();
  childern.emplace_back(helper);
}

Framework::Obb& BlockHelper::Obb() {
  if (!_obb) {
    auto& obb = sceneObject().GetOrAddComponent<Framework::Obb>();
    obb.size = {OBB_SIZE, OBB_SIZE};
    _obb = obb;
    return obb;
  }
  return *_obb;
}

}  // namespace Game::Korrow
