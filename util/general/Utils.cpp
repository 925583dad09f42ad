/*
 * Holds small helpers that convert colours between packed integers and float channels, place
 * transforms under a parent, and prepare or open URLs. Both colour directions keep red highest and
 * alpha lowest.
 */
#include "util/general/Utils.h"

#include <algorithm>
#include <cmath>

#include "stage/log/Log.h"
#include "stage/url/Url.h"
#include "util/general/RectFitUtility.h"

namespace Framework::Utility {
namespace {

std::uint32_t ChannelByte(float channel) {
  // The fraction is dropped, so 0.5 gives 127. NaN becomes 0 and the rest is clamped before the
  // cast, which would be undefined for values outside the integer's range.
  const float scaled = std::trunc(channel * 255.0f);
  return static_cast<std::uint32_t>(std::clamp(std::isnan(scaled) ? 0.0f : scaled, 0.0f, 255.0f));
}

float ChannelOf(std::uint32_t value) { return static_cast<float>(value) * Utils::fInver; }

}  // namespace

void Utils::SetParentIdentical(Stage::Transform& trans, Stage::Transform* parent) {
  trans.SetParent(parent, false);
  trans.setLocalPosition(Stage::Vector3::zero());
  trans.setLocalRotation(Stage::Quaternion::identity());
  trans.setLocalScale(Stage::Vector3::one());
}

std::string Utils::EscapedUrl(std::string_view url) {
  std::string escaped = Stage::Url::Escape(url);
  std::string out;
  // Each replaced '+' adds two characters, so this leaves room for four before the string may
  // grow.
  out.reserve(escaped.size() + 8);
  for (const char c : escaped) {
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

Stage::Color Utils::Parse_RGBA_Color(std::uint32_t color) {
  return {ChannelOf(color >> 24 & 0xFF), ChannelOf(color >> 16 & 0xFF), ChannelOf(color >> 8 & 0xFF),
          ChannelOf(color & 0xFF)};
}

Stage::Color Utils::Parse_RGB_Color(std::uint32_t color) {
  // Expects the top byte to be zero, as red is not masked. Alpha is set to opaque.
  return {ChannelOf(color >> 16), ChannelOf(color >> 8 & 0xFF), ChannelOf(color & 0xFF), 1.0f};
}

std::uint32_t Utils::Color_2_RGBA_Val(Stage::Color color) {
  return ChannelByte(color.r) << 24 | ChannelByte(color.g) << 16 | ChannelByte(color.b) << 8 | ChannelByte(color.a);
}

void Utils::OpenAppStore(std::optional<std::string_view> appId) {
  // Without an id, nothing is logged or opened.
  if (!appId) return;
  const std::string url = "market://details?id=" + std::string(*appId);
  Stage::Log::Info("open store:" + url);
  Stage::Url::Open(url);
}

void RectFitUtility::FillRect(Stage::RectTransform& rect, Stage::Transform& parent) {
  rect.SetParent(&parent, true);
  // With the anchors on the parent's opposite corners, a size delta of zero means exactly the
  // parent's size.
  rect.setAnchorMin({0, 0});
  rect.setAnchorMax({1, 1});
  rect.setLocalScale(Stage::Vector3::one());
  rect.setAnchoredPosition3D(Stage::Vector3::zero());
  rect.setSizeDelta({0, 0});
}

}  // namespace Framework::Utility
