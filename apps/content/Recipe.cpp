/*
 * Loads a recipe in three stages, each of which can end with an error text: reading and parsing
 * the JSON, filling the recipe through its reflected fields, and checking the rules that span
 * several entries. The build relies on these checks when it turns bundle names into indices.
 */
#include "apps/content/Recipe.h"

#include <set>

#include "assets/service/DottedVersion.h"
#include "stage/assets/AssetKinds.h"
#include "stage/files/ReadFile.h"
#include "stage/reflect/ValueJson.h"

namespace Content {
namespace {

std::string Check(const Recipe& recipe) {
  if (!hoard::DottedVersion::Parse(recipe.version))
    return "version \"" + recipe.version + "\" is not two to four dotted numbers";
  std::set<std::string> names;
  for (const auto& bundle : recipe.bundles) {
    if (auto why = Stage::CheckAssetName(bundle.name); !why.empty()) return "bundle \"" + bundle.name + "\": " + why;
    if (bundle.name == "versions.bundle") return "bundle name \"versions.bundle\" is the manifest's own";
    if (!names.insert(bundle.name).second) return "bundle \"" + bundle.name + "\" is listed twice";
    if (bundle.files.empty()) return "bundle \"" + bundle.name + "\" lists no files";
  }
  // A second pass, because a dependency may name a bundle that stands later in the list; names has
  // to be complete first.
  for (const auto& bundle : recipe.bundles)
    for (const auto& dependency : bundle.dependencies)
      if (!names.contains(dependency) || dependency == bundle.name)
        return "bundle \"" + bundle.name + "\" depends on \"" + dependency + "\", which is no other bundle";
  for (const auto& patch : recipe.patches)
    for (const auto& bundle : patch.bundles)
      if (!names.contains(bundle)) return "patch \"" + patch.name + "\" lists unknown bundle \"" + bundle + "\"";
  return {};
}

}  // namespace

std::string ReadRecipe(const std::filesystem::path& file, Recipe& out) {
  std::string error;
  const auto text = Stage::Files::ReadWholeText(file, error);
  if (!text) return error + " (the recipe)";
  Stage::Json json;
  try {
    json = Stage::Json::parse(*text);
  } catch (const Stage::Json::parse_error& e) {
    return file.string() + ": not valid JSON (" + e.what() + ")";
  }
  Recipe recipe;
  // Unknown members are refused, so a misspelt optional field is reported instead of silently
  // leaving its default in force.
  if (!Stage::FromJson(json, recipe, error, {.ignoreUnknownMembers = false})) return file.string() + ": " + error;
  if (auto problem = Check(recipe); !problem.empty()) return file.string() + ": " + problem;
  // The caller's recipe is assigned only here, so a failure leaves it untouched.
  out = std::move(recipe);
  return {};
}

}  // namespace Content
