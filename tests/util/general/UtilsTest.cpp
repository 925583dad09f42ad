#include "util/general/Utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/physics/BoxCollider2D.h"
#include "stage/time/App.h"
#include "stage/ui/Image.h"
#include "stage/url/Url.h"
#include "tests/support/LogCapture.h"
#include "util/general/RectFitUtility.h"
#include "util/general/StageUtility.h"

namespace Framework::Utility {
namespace {

TEST(Utils, ColoursFromPackedValues) {
  // Red sits in the top byte and alpha in the lowest: FF, 00, 00, 80 reads as 1, 0, 0 and 128/255.
  const Stage::Color rgba = Utils::Parse_RGBA_Color(0xFF000080u);
  EXPECT_EQ(rgba, Stage::Color(1, 0, 0, 128.0f / 255.0f));
  // Without an alpha byte the lowest byte is blue, here 0x80 or 128/255, and alpha is filled in as
  // 1.
  EXPECT_EQ(Utils::Parse_RGB_Color(0x00FF80u), Stage::Color(0, 1, 128.0f / 255.0f, 1));
  // The red of a 24-bit reading is not masked: a value with high bits reads over 1.
  EXPECT_GT(Utils::Parse_RGB_Color(0x01FF0000u).r, 1.0f);
  // This is 1/255, the factor that takes a byte to the range 0..1.
  EXPECT_FLOAT_EQ(Utils::fInver, 0.00392157f);
}

TEST(Utils, PackedValuesFromColours) {
  // 0x12345678 has four different bytes, so swapped channels would show; 0 and 0xFFFFFFFF are the
  // ends of the range.
  for (const std::uint32_t value : {0xFF000080u, 0x12345678u, 0u, 0xFFFFFFFFu}) {
    EXPECT_EQ(Utils::Color_2_RGBA_Val(Utils::Parse_RGBA_Color(value)), value) << std::hex << value;
  }
  // Channels outside 0..1 are held to a byte instead of spilling into their neighbours.
  EXPECT_EQ(Utils::Color_2_RGBA_Val({2.0f, -1.0f, 0.5f, 1.0f}), 0xFF007FFFu);
}

TEST(Utils, EscapedUrlsNeverUsePlusForBlanks) {
  EXPECT_EQ(Utils::EscapedUrl("a b"), "a%20b");
  // A literal plus must become %2B, since many servers read a bare one as a blank. The Chinese
  // character is three bytes in UTF-8, and each is escaped by itself.
  EXPECT_EQ(Utils::EscapedUrl("1+1=2 & 中"), "1%2B1%3D2%20%26%20%E4%B8%AD");
  EXPECT_EQ(Utils::EscapedUrl("safe-_.~AZaz09"), "safe-_.~AZaz09");
  // The contrast that makes EscapedUrl necessary: the engine's own escape writes a blank as a
  // plus.
  EXPECT_EQ(Stage::Url::Escape("a b"), "a+b");
}

// Records opened URLs and log lines for as long as it lives. The opener holds a pointer to this
// object, so the object must stay in place until its destructor takes the opener out again.
class OpenedUrls {
 public:
  OpenedUrls() {
    // The view is copied into a string, so the record does not depend on the caller's buffer after
    // the call.
    Stage::Url::SetOpener([this](std::string_view url) { urls.emplace_back(url); });
  }
  // Without this, a URL opened by a later test would be written into a destroyed vector.
  ~OpenedUrls() { Stage::Url::SetOpener({}); }
  std::vector<std::string> urls;
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
};

TEST(Utils, OpenAppStoreOpensTheStorePageAndSaysSo) {
  const OpenedUrls opened;
  Utils::OpenAppStore("com.example.tiles");
  // Comparing the whole list also proves that the page was opened exactly once.
  EXPECT_EQ(opened.urls, std::vector<std::string>{"market://details?id=com.example.tiles"});
  EXPECT_EQ(opened.log.lines(), std::vector<std::string>{"open store:market://details?id=com.example.tiles"});
}

TEST(Utils, OpenAppStoreWithNoneOpensAndLogsNothing) {
  const OpenedUrls opened;
  Utils::OpenAppStore(std::nullopt);
  EXPECT_TRUE(opened.urls.empty());
  EXPECT_TRUE(opened.log.lines().empty());
}

// The test framework builds a new fixture for each test, so the App exists before the body creates
// objects and is not shared between tests.
struct UtilsSceneTest : ::testing::Test {
  Stage::App app;
};

TEST_F(UtilsSceneTest, SetParentIdenticalResetsThePlacementUnderTheNewParent) {
  auto& parent = Stage::SceneObject::Create("Parent");
  parent.transform().setLocalPosition({5, 6, 7});
  parent.transform().setLocalScale({2, 2, 2});
  auto& child = Stage::SceneObject::Create("Child");
  child.transform().setLocalPosition({1, 2, 3});
  child.transform().setLocalEulerAngles({0, 0, 45});
  child.transform().setLocalScale({3, 3, 3});
  Utils::SetParentIdentical(child.transform(), &parent.transform());
  EXPECT_EQ(child.transform().parent(), &parent.transform());
  EXPECT_EQ(child.transform().localPosition(), Stage::Vector3(0, 0, 0));
  EXPECT_EQ(child.transform().localScale(), Stage::Vector3(1, 1, 1));
  // Compared with a tolerance, as angles may pick up rounding on their way through a rotation.
  EXPECT_TRUE(Stage::Approximately(child.transform().localEulerAngles(), {0, 0, 0}));
  // With a zero local offset the child lands on the parent's own position; the parent's scale of 2
  // has nothing to multiply.
  EXPECT_TRUE(Stage::Approximately(child.transform().position(), {5, 6, 7}));
}

TEST_F(UtilsSceneTest, FillRectStretchesOverTheParent) {
  auto& canvas = Stage::SceneObject::Create("Canvas");
  auto& root = canvas.AddComponent<Stage::RectTransform>();
  root.setSizeDelta({800, 600});
  auto& layer = Stage::SceneObject::Create("Layer");
  auto& rect = layer.AddComponent<Stage::RectTransform>();
  rect.setSizeDelta({10, 10});
  rect.setAnchoredPosition({30, 40});
  rect.setLocalScale({2, 2, 2});
  RectFitUtility::FillRect(rect, root);
  EXPECT_EQ(rect.parent(), &root);
  EXPECT_EQ(rect.anchorMin(), Stage::Vector2(0, 0));
  EXPECT_EQ(rect.anchorMax(), Stage::Vector2(1, 1));
  // With anchors on opposite corners of the parent, the size delta is the difference from the
  // parent's size, so zero means the full 800 by 600.
  EXPECT_EQ(rect.sizeDelta(), Stage::Vector2(0, 0));
  EXPECT_EQ(rect.anchoredPosition3D(), Stage::Vector3(0, 0, 0));
  EXPECT_EQ(rect.localScale(), Stage::Vector3(1, 1, 1));
}

TEST_F(UtilsSceneTest, SetChildActiveTouchesDirectChildrenOnly) {
  auto& root = Stage::SceneObject::Create("Root");
  auto& a = Stage::SceneObject::Create("A", root.transform());
  auto& b = Stage::SceneObject::Create("B", root.transform());
  auto& grandchild = Stage::SceneObject::Create("A1", a.transform());
  StageUtility::SetChildActive(root, false);
  EXPECT_TRUE(root.activeSelf());
  EXPECT_FALSE(a.activeSelf());
  EXPECT_FALSE(b.activeSelf());
  // The object's own flag stays set even though its parent A is now inactive.
  EXPECT_TRUE(grandchild.activeSelf());
  StageUtility::SetChildActive(root, true);
  EXPECT_TRUE(a.activeSelf());
}

TEST_F(UtilsSceneTest, LayersGoToObjectsWithTheComponentActiveOnesOrAll) {
  auto& root = Stage::SceneObject::Create("Root");
  auto& on = Stage::SceneObject::Create("On", root.transform());
  auto& off = Stage::SceneObject::Create("Off", root.transform());
  auto& plain = Stage::SceneObject::Create("Plain", root.transform());
  on.AddComponent<Stage::RectTransform>();
  off.AddComponent<Stage::RectTransform>();
  off.SetActive(false);
  StageUtility::SetLayerOfObjectsWith<Stage::RectTransform>(root, 5, false);
  EXPECT_EQ(on.layer(), 5);
  EXPECT_NE(off.layer(), 5);
  // A second layer number shows that this call did the work: 6 cannot be left over from the first
  // one.
  StageUtility::SetLayerOfObjectsWith<Stage::RectTransform>(root, 6, true);
  EXPECT_EQ(off.layer(), 6);
  EXPECT_NE(plain.layer(), 6);
}

TEST_F(UtilsSceneTest, RendererLayerGoesToActiveDrawnObjects) {
  auto& root = Stage::SceneObject::Create("Root");
  auto& image = Stage::SceneObject::Create("Image", root.transform());
  image.AddComponent<Stage::Image>();
  auto& hidden = Stage::SceneObject::Create("Hidden", root.transform());
  hidden.AddComponent<Stage::Image>();
  hidden.SetActive(false);
  auto& plain = Stage::SceneObject::Create("Plain", root.transform());
  StageUtility::SetRendererLayer(root, 12);
  EXPECT_EQ(image.layer(), 12);
  EXPECT_NE(hidden.layer(), 12);
  EXPECT_NE(plain.layer(), 12);
}

TEST_F(UtilsSceneTest, ColliderLayerGoesToObjectsWithCollidersInactiveOnesToo) {
  auto& root = Stage::SceneObject::Create("Root");
  root.AddComponent<Stage::BoxCollider2D>();
  auto& hidden = Stage::SceneObject::Create("Hidden", root.transform());
  hidden.SetActive(false);
  auto& deep = Stage::SceneObject::Create("Deep", hidden.transform());
  // Two obstacles at once: the parent is inactive and the collider is disabled, yet the object
  // must still be found.
  deep.AddComponent<Stage::BoxCollider2D>().setEnabled(false);
  auto& drawn = Stage::SceneObject::Create("Drawn", root.transform());
  drawn.AddComponent<Stage::Image>();
  StageUtility::SetColliderLayer(root, 9);
  EXPECT_EQ(root.layer(), 9);
  EXPECT_EQ(deep.layer(), 9) << "below an inactive object, with its collider switched off";
  EXPECT_NE(hidden.layer(), 9);
  EXPECT_NE(drawn.layer(), 9);
}

TEST_F(UtilsSceneTest, GetOrAddComponentAddsOnlyOnce) {
  auto& object = Stage::SceneObject::Create("O");
  auto& first = StageUtility::GetOrAddComponent<Stage::RectTransform>(object);
  // The overload taking a transform must find the component that the object overload added, hence
  // the comparison of addresses.
  auto& again = StageUtility::GetOrAddComponent<Stage::RectTransform>(object.transform());
  EXPECT_EQ(&first, &again);
}

}  // namespace
}  // namespace Framework::Utility
