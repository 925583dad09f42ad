/*
 * Feeds the asset loaders broken archives, archives that unpack too far, malformed entries and
 * names that lead outside, and expects a null result with an error text. Write and Zip put the
 * inputs into a temporary directory, and the tests of whole archives send the same bytes through
 * loading from a file and from memory. Another test checks that one bad entry leaves the rest of
 * its bundle usable.
 */
#include <gtest/gtest.h>

#include "BundleContent.h"
#include "stage/assets/AssetFolder.h"
#include "stage/assets/AssetSystem.h"
#include "stage/assets/TextAsset.h"

using namespace Stage;

namespace {

class AssetsBadInputTest : public ::testing::Test {
 protected:
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const auto file = dir / name;
    Testing::WriteFile(file, bytes);
    return file;
  }
  // Goes through a scratch file that each call overwrites; the returned string is a copy, so
  // archives made earlier stay valid.
  std::string Zip(const Testing::Entries& entries) {
    const auto file = dir / "scratch.zip";
    Testing::WriteZip(file, entries);
    return Testing::ReadFile(file);
  }

  Testing::TempDir dir;
  App app;
  AssetSystem& assets = app.Module<AssetSystem>();
};

TEST_F(AssetsBadInputTest, BrokenArchivesFailToLoadWithAReason) {
  const std::string good = Zip({{"Assets/a.txt", std::string(2000, 'x')}, {"Assets/b.png", Testing::PngBytes(8, 8)}});
  struct Case {
    const char* label;
    std::string bytes;
    const char* says;
  };
  // The cut archives lose all or part of the directory and end record that a zip keeps at its end.
  // The last four are well-formed archives refused for an entry name alone.
  const Case cases[] = {
      {"empty file", "", "not a zip archive"},
      {"not a zip", "PK but not really a zip archive", "does not open as a zip archive"},
      {"first half", good.substr(0, good.size() / 2), "does not open as a zip archive"},
      {"end record cut", good.substr(0, good.size() - 6), "does not open as a zip archive"},
      {"parent folder entry", Zip({{"../evil.txt", "x"}}), "refused entry name"},
      {"deep parent entry", Zip({{"Assets/../../evil.txt", "x"}}), "refused entry name"},
      {"absolute entry", Zip({{"/etc/evil.txt", "x"}}), "refused entry name"},
      {"backslash entry", Zip({{"Assets\\evil.txt", "x"}}), "refused entry name"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(assets.LoadBundle(Write(std::string(c.label) + ".bundle", c.bytes), error)) << c.label;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.label << ": " << error;
    // Cleared so that the message checked next must come from the memory load.
    error.clear();
    EXPECT_FALSE(
        assets.LoadBundleFromMemory(std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()), c.label, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << c.label << " (memory): " << error;
  }
  std::string error;
  EXPECT_FALSE(assets.LoadBundle(dir / "missing.bundle", error));
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  EXPECT_TRUE(assets.LoadedBundles().empty());
}

TEST_F(AssetsBadInputTest, ArchivesThatUnpackTooFarAreRefused) {
  std::string varied;  // packs to about a third of its size
  // Gives 0,7919,5831, and so on until the text reaches 2000 bytes. One entry is then over the
  // 1000 byte limit below, and two together, but not one alone, are over 3000.
  for (int i = 0; varied.size() < 2000; ++i) varied += std::to_string(i * 7919 % 10007) + ",";
  // Empty limits keep the defaults, under which 100000 spaces load but 3 MiB of zero bytes do not.
  const struct {
    const char* label;
    ArchiveLimits limits;
    Testing::Entries entries;
    const char* says;  // empty: the bundle loads
  } cases[] = {
      {"ordinary", {}, {{"Assets/a.txt", varied}, {"Assets/b.txt", varied}}, ""},
      {"small but very compressible", {}, {{"Assets/blank.txt", std::string(100000, ' ')}}, ""},
      {"bomb", {}, {{"Assets/bomb.txt", std::string(3u << 20, '\0')}}, "times its packed size"},
      {"entry too big",
       {.maxEntryBytes = 1000},
       {{"Assets/a.txt", varied}},
       "more than the 1000 allowed for one entry"},
      {"total too big",
       {.maxTotalBytes = 3000},
       {{"Assets/a.txt", varied}, {"Assets/b.txt", varied}},
       "entry \"Assets/b.txt\" makes the archive unpack to more than the 3000 bytes allowed"},
  };
  for (const auto& c : cases) {
    assets.archiveLimits = c.limits;
    const std::string bytes = Zip(c.entries);
    std::string error;
    auto fromFile = assets.LoadBundle(Write(std::string(c.label) + ".bundle", bytes), error);
    auto fromMemory =
        assets.LoadBundleFromMemory(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), c.label, error);
    if (std::string_view(c.says).empty()) {
      EXPECT_TRUE(fromFile && fromMemory) << c.label << ": " << error;
      if (fromFile) fromFile->Unload(true);
      continue;
    }
    EXPECT_FALSE(fromFile) << c.label;
    EXPECT_FALSE(fromMemory) << c.label;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.label << ": " << error;
    error.clear();
    // Reads the file written for the first load above, so it must come after it.
    auto async = assets.LoadBundleAsync(dir / (std::string(c.label) + ".bundle"));
    async->WaitForCompletion();
    EXPECT_NE(async->error().find(c.says), std::string::npos) << c.label << " (async): " << async->error();
  }
}

TEST_F(AssetsBadInputTest, DamagedEntryFailsItsLoadAndSparesTheRest) {
  const std::string png = Testing::PngBytes(16, 16);
  std::string bytes = Zip({{"Assets/b.png", png}, {"Assets/a.txt", "fine"}});
  // The first entry's data follows its 30-byte local header, name and extra field.
  const auto u16 = [&](std::size_t at) {
    // The unsigned char casts keep a byte above 127 from turning negative and filling the upper
    // bits. The low byte comes first, as zip stores numbers.
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  // Offset 26 holds the name length and 28 the extra field length. Assets/b.png has 12 characters,
  // so with no extra field the data would start at 30 + 12 = 42.
  const std::size_t data = 30 + u16(26) + u16(28);
  // Alters 30 bytes of the packed data. Headers and directory stay intact, so the bundle opens and
  // the damage shows when this entry is read.
  for (std::size_t i = data + 10; i < data + 40; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  std::string error;
  auto bundle = assets.LoadBundle(Write("damaged.bundle", bytes), error);
  ASSERT_TRUE(bundle) << "the entry list is intact: " << error;
  EXPECT_FALSE(bundle->LoadAsset("b.png", AssetType::Any(), error));
  EXPECT_NE(error.find("damaged"), std::string::npos) << error;
  EXPECT_NE(error.find("Assets/b.png"), std::string::npos) << error;
  auto text = bundle->LoadAsset<TextAsset>("a.txt", error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(text->text(), "fine");
}

TEST_F(AssetsBadInputTest, BadFilesInsideABundleNameTheEntry) {
  std::string error;
  auto bundle = assets.LoadBundle(
      Write(
          "bad.bundle",
          Zip({{"x/broken.png", "not a png"},
               {"x/broken.atlas.json", "{\"textures\": ["},
               {"x/missing.atlas.json", R"({"textures": ["gone.png"], "sprites": []})"},
               {"x/outside.atlas.json", R"({"textures": ["../up.png"], "sprites": []})"},
               {"x/ok.png", Testing::PngBytes(2, 2)},
               {"x/big.atlas.json",
                R"({"textures": ["ok.png"], "sprites": [{"name": "s", "rect": {"x": 1, "y": 1, "width": 2, "height": 2}}]})"},
               {"x/typo.material.json", R"({"shader": "UI", "renderQeue": 3})"},
               {"x/unknown.data.json", R"({"type": "Nobody", "data": {}})"},
               {"x/self.template.json",
                R"({"name": "S", "components": [{"type": "AssetTest.Icon", "fields": {"material": "x/self.template.json"}}]})"},
               {"x/short.wav", Testing::WavBytes(1, 8000, 16, 100).substr(0, 50)}})),
      error);
  ASSERT_TRUE(bundle) << error;
  // The bundle opens because bad contents show only when an entry is loaded. In big.atlas.json the
  // rect reaches from 1 to 1 + 2 = 3 in a texture 2 wide. The WAV would be 44 + 100 * 2 = 244
  // bytes and is cut at 50, which leaves 6 bytes of sound data.
  const std::pair<const char*, const char*> cases[] = {
      {"x/broken.png", "not a PNG"},
      {"x/broken.atlas.json", "not valid JSON"},
      {"x/missing.atlas.json", "gone.png"},
      {"x/outside.atlas.json", "leaves its folder"},
      {"x/big.atlas.json", "outside its 2x2 texture"},
      {"x/typo.material.json", "renderQeue"},
      {"x/unknown.data.json", "\"Nobody\" is not registered"},
      {"x/self.template.json", "refers to itself"},
      {"x/short.wav", "truncated"},
  };
  for (const auto& [name, says] : cases) {
    error.clear();
    EXPECT_FALSE(bundle->LoadAsset(name, AssetType::Any(), error)) << name;
    EXPECT_NE(error.find(says), std::string::npos) << name << ": " << error;
    // The error must also name the entry in full, so that one bad file in a bundle can be found.
    EXPECT_NE(error.find(name), std::string::npos) << name << ": " << error;
  }
}

TEST_F(AssetsBadInputTest, FoldersNeverReadOutsideTheirRoot) {
  Write("secret.txt", "secret");
  Write("root/Assets/in.txt", "inside");
  // The link's own name stays inside the root, so checking the name is not enough; the folder has
  // to look at where it leads.
  std::filesystem::create_symlink(dir / "secret.txt", dir / "root/Assets/link.txt");
  AssetFolder folder(dir / "root");
  std::string error;
  // Shows that the folder itself works, so the failures below are due to the names.
  EXPECT_TRUE(folder.LoadAsset<TextAsset>("Assets/in.txt", error)) << error;
  const std::string absolute = (dir / "secret.txt").string();
  for (const std::string& name : {std::string("../secret.txt"), std::string("Assets/../../secret.txt"),
                                  std::string("Assets/link.txt"), absolute}) {
    error.clear();
    EXPECT_FALSE(folder.LoadAsset(name, AssetType::Any(), error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

}  // namespace
