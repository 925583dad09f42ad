#pragma once
// The content recipe ("recipe.json" in a content folder): which files go into which bundle,
// bundle dependencies, patches, and which bundles ship inside the app.
//
//   {"version": "1.0.0",
//    "bundles": [{"name": "basic", "files": ["Assets/Res/0_basic/**"], "dependencies": [], "shipped": true}],
//    "patches": [{"name": "base", "bundles": ["basic"]}],
//    "variants": [],
//    "loose": ["Boot.scene.json"],
//    "sounds": "Assets/Res/1_sound"}
//
// Loose files are copied as they are into the app's content folder (the first scene, script
// archives); a file is either loose or in one bundle. "sounds" names the folder where the build
// adds the demo game's generated sounds (SoundSet.h), as if they were files there.
#include <filesystem>
#include <string>
#include <vector>

#include "stage/reflect/TypeRegistry.h"

namespace Content {

struct BundleRecipe {
  std::string name;
  std::vector<std::string> files;  // patterns relative to the content folder: "*" within a folder, "**" across
  std::vector<std::string> dependencies;
  bool shipped = true;
  static void Reflect(Stage::StructBuilder<BundleRecipe>& s) {
    s.Field("name", &BundleRecipe::name)
        .Field("files", &BundleRecipe::files)
        .Field("dependencies", &BundleRecipe::dependencies)
        .Field("shipped", &BundleRecipe::shipped);
  }
};

struct PatchRecipe {
  std::string name;
  std::vector<std::string> bundles;
  static void Reflect(Stage::StructBuilder<PatchRecipe>& s) {
    s.Field("name", &PatchRecipe::name).Field("bundles", &PatchRecipe::bundles);
  }
};

struct Recipe {
  std::string version = "1.0.0";
  std::vector<std::string> variants;
  std::vector<BundleRecipe> bundles;
  std::vector<PatchRecipe> patches;
  std::vector<std::string> loose;
  std::string sounds;
  static void Reflect(Stage::StructBuilder<Recipe>& s) {
    s.Field("version", &Recipe::version)
        .Field("variants", &Recipe::variants)
        .Field("bundles", &Recipe::bundles)
        .Field("patches", &Recipe::patches)
        .Field("loose", &Recipe::loose)
        .Field("sounds", &Recipe::sounds);
  }
};

inline constexpr const char* kRecipeFileName = "recipe.json";

// Reads and checks a recipe; an error text names the file and what is wrong.
[[nodiscard]] std::string ReadRecipe(const std::filesystem::path& file, Recipe& out);

}  // namespace Content
