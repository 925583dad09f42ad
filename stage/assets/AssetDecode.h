#pragma once
// The first half of loading an asset, safe on a worker thread: read the entry and decode
// what needs no engine object (pixels, sound headers, JSON). The second half, on the main
// thread, makes the objects (AssetLibrary).
#include <atomic>
#include <string>
#include <vector>

#include "stage/assets/AssetKinds.h"
#include "stage/assets/AssetStore.h"
#include "stage/assets/AudioClip.h"
#include "stage/assets/Texture2D.h"
#include "stage/reflect/ValueJson.h"

namespace Stage {

struct DecodedEntry {
  std::string entry;  // full entry name in its store
  AssetKind kind = AssetKind::Text;
  std::string bytes;                   // the file as read (kept for text, templates, scenes and sound)
  ImageData image;                     // Texture
  AudioInfo audio;                     // Audio
  Json json;                           // Atlas, Data, Material, ShaderWarmup
  std::vector<DecodedEntry> textures;  // Atlas: its textures found in the same store
};

// Reads `entry` of `store` and decodes it. False with `error` set (naming the entry) when it
// does not read or decode. Reading takes the first 70% of `progress`, decoding the rest.
bool DecodeEntry(const AssetStore& store, const std::string& entry, DecodedEntry& out, std::string& error,
                 ProgressSpan progress = {});

}  // namespace Stage
