#pragma once
// "remote.json": two feature switches the scripts query.
#include "stage/reflect/TypeRegistry.h"

namespace Game::Config {

struct RemoteConfig {
  bool IsGuidanceScoreOpen = false;
  bool InReview = false;

  static void Reflect(Stage::StructBuilder<RemoteConfig>& s) {
    s.Field("IsGuidanceScoreOpen", &RemoteConfig::IsGuidanceScoreOpen).Field("InReview", &RemoteConfig::InReview);
  }
};

}  // namespace Game::Config
