#pragma once
// One registered field of a component, or one channel of it, as plain floats: what clips and
// authored tweens animate. "color.a" is the field "color", channel 3; "alpha" is every channel
// of the field "alpha".
#include <span>
#include <string>
#include <string_view>

#include "stage/reflect/TypeRegistry.h"

namespace Stage {

struct PropertyName {
  std::string_view field;
  int channel = -1;  // -1: every channel
};

// ".x" … ".w" and ".r" … ".a" at the end name a channel.
[[nodiscard]] PropertyName SplitProperty(std::string_view property);
// How many floats a field of this kind holds (a flag or a whole number counts one); 0 for
// fields that are not numbers, vectors or colours.
[[nodiscard]] int ChannelsOf(ValueKind kind);
// Writes `values` into the channels of `current` (a value read from such a field): one
// value into `channel`, or as many as both have when `channel` is -1.
void ApplyChannels(Value& current, int channel, std::span<const float> values);
// Reads the channels of `current` into `out`, as many as both have; how many were read.
std::size_t ReadChannels(const Value& current, int channel, std::span<float> out);

}  // namespace Stage
