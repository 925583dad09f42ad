// The splash scene holds the game's view layers and sound manager as copies of their templates
// (a scene file cannot name a template): each copy must stay the template, references included.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/Files.h"

namespace ContentTest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The template as a scene root: references inside it name paths from the scene's roots.
json AsSceneRoot(const json& node, const std::string& root) {
  if (node.is_object() && node.size() == 1 && node.contains("ref") && node["ref"].is_string()) {
    const std::string ref = node["ref"];
    return {{"ref", ref.empty() ? root : root + "/" + ref}};
  }
  json out = node;
  if (node.is_object())
    for (auto& [key, value] : out.items()) value = AsSceneRoot(node[key], root);
  if (node.is_array())
    for (std::size_t i = 0; i < node.size(); ++i) out[i] = AsSceneRoot(node[i], root);
  return out;
}

TEST(SplashSceneTest, TheViewLayersAndTheSoundManagerAreTheirTemplates) {
  const fs::path content = fs::path(KORROW_SOURCE_DIR) / "content";
  const json splash = json::parse(Testing::ReadFile(content / "Assets/Scenes/Splash.scene.json"));
  const struct {
    const char* root;
    const char* file;
  } copies[] = {{"UIRoot", "Assets/Res/2_ui/0_root/ui_root.template.json"},
                {"SoundManager", "Assets/Res/1_sound/SoundManager.template.json"}};
  for (const auto& copy : copies) {
    SCOPED_TRACE(copy.root);
    const json expected = AsSceneRoot(json::parse(Testing::ReadFile(content / copy.file)), copy.root);
    const json* found = nullptr;
    for (const json& root : splash["roots"])
      if (root.value("name", "") == copy.root) found = &root;
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, expected) << "the scene's copy differs from " << copy.file;
  }
  // The host starts the scripts while the scene is made: the layers and the sound are there first.
  EXPECT_EQ(splash["roots"].back().value("name", ""), "GameManager");
}

}  // namespace
}  // namespace ContentTest
