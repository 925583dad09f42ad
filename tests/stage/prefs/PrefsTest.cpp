/*
 * Checks the key-value store on disk: values and odd keys survive a reopen, a wrong kind falls
 * back to the default, and damaged files are handled. Many tests write through one Prefs in an
 * inner scope and read through a second one, so the answers must come from the file and not from
 * memory. The last test uses the process-wide store instead, which finds its file through the
 * current Paths and has to be closed before those paths change.
 */
#include "stage/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace Stage {
namespace {

class PrefsTest : public ::testing::Test {
 protected:
  Testing::TempDir dir;
  // Built from dir, so dir has to stay declared above it.
  std::filesystem::path file = dir / "prefs.sqlite";
};

TEST_F(PrefsTest, ValuesOfEveryKindSurviveClosingAndReopening) {
  {
    Prefs prefs(file);
    EXPECT_TRUE(prefs.SetString("name", "Korrow \xE4\xB8\xAD\xE6\x96\x87"));
    EXPECT_TRUE(prefs.SetInt("level", -42));
    EXPECT_TRUE(prefs.SetFloat("volume", 0.1f));
    EXPECT_TRUE(prefs.SetInt("gone", 1));
    EXPECT_TRUE(prefs.DeleteKey("gone"));
  }
  Prefs prefs(file);
  EXPECT_EQ(prefs.GetString("name"), "Korrow \xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(prefs.GetInt("level"), -42);
  // Exact equality is meant: 0.1f must come back as the same float, without rounding through text.
  EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
  EXPECT_FALSE(prefs.HasKey("gone"));
}

TEST_F(PrefsTest, AnyKeyTextIsStoredAndReadBackVerbatim) {
  // Quotes and SQL text would break a statement pasted together from strings, and the wildcards
  // would match other keys in a pattern search. The explicit length 10 keeps the zero byte and
  // what follows it in the key.
  const std::vector<std::string> keys{
      "/data/user/0/app/files/Bundles/ui/main.bundle",
      "it's \"quoted\"",
      "'; DROP TABLE prefs; --",
      "'; DROP TABLE x; --",
      "",
      std::string("nul\0inside", 10),
      "%_*?[]\\",
  };
  {
    Prefs prefs(file);
    // The index at the end makes each value different, so two keys that ended up in one row would
    // show on reading.
    for (std::size_t i = 0; i < keys.size(); ++i)
      ASSERT_TRUE(prefs.SetString(keys[i], keys[i] + "#" + std::to_string(i)));
  }
  Prefs prefs(file);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(prefs.HasKey(keys[i])) << keys[i];
    EXPECT_EQ(prefs.GetString(keys[i]), keys[i] + "#" + std::to_string(i));
  }
  // This key would exist if the one with the zero byte had been cut off there.
  EXPECT_FALSE(prefs.HasKey("nul"));
}

TEST_F(PrefsTest, MissingKeysAndOtherKindsGiveTheDefault) {
  Prefs prefs(file);
  ASSERT_TRUE(prefs.SetString("text", "12"));
  // The text "12" is not converted to a number; a value of another kind reads like a missing one.
  EXPECT_EQ(prefs.GetInt("text", 7), 7);
  EXPECT_EQ(prefs.GetFloat("missing", 2.5f), 2.5f);
  EXPECT_EQ(prefs.GetString("missing", "fallback"), "fallback");
  ASSERT_TRUE(prefs.SetInt("text", 3));  // a key may change its kind
  EXPECT_EQ(prefs.GetInt("text"), 3);
  EXPECT_EQ(prefs.GetString("text", "d"), "d");
}

TEST_F(PrefsTest, DeleteAllEmptiesTheStoreForGood) {
  {
    Prefs prefs(file);
    ASSERT_TRUE(prefs.SetInt("a", 1));
    ASSERT_TRUE(prefs.SetInt("b", 2));
    ASSERT_TRUE(prefs.DeleteAll());
    EXPECT_FALSE(prefs.HasKey("a"));
    // The store must still take writes after DeleteAll, and only this key may be there on
    // reopening.
    ASSERT_TRUE(prefs.SetInt("c", 3));
    EXPECT_TRUE(prefs.Save());
  }
  Prefs prefs(file);
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_EQ(prefs.GetInt("c"), 3);
}

TEST_F(PrefsTest, AFileThatIsNotADatabaseIsAClearErrorAndIsLeftAlone) {
  const std::string garbage(4096, 'z');
  std::ofstream(file, std::ios::binary) << garbage;
  try {
    // The constructor itself has to throw; FAIL ends the test if it does not.
    const Prefs prefs(file);
    FAIL() << "opened a damaged store";
  } catch (const PrefsError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

TEST_F(PrefsTest, TheSharedStoreLivesInTheDataFolderAndMovesADamagedFileAsideWithALogLine) {
  const auto before = Paths::Current();
  // Points the data folder into the test's own directory, so the real shared store is not touched.
  Paths::SetCurrent(Paths::UnderRoot(dir.path()));
  const auto shared = dir / "data" / std::string(Prefs::FILE_NAME);
  std::filesystem::create_directories(shared.parent_path());
  std::ofstream(shared, std::ios::binary) << std::string(4096, 'z');

  std::vector<::Testing::LogLine> errors;
  {
    const ::Testing::LogCapture log{::Testing::LogCapture::Echo::Quiet};
    // Closes a store that earlier code may have opened, so that Shared opens anew under the paths
    // just set and meets the damaged file.
    Prefs::CloseShared();
    EXPECT_TRUE(Prefs::Shared().SetInt("fresh", 1));
    errors = log.Errors();
  }

  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("kept it as"), std::string::npos) << errors[0].text;
  int keptFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(shared.parent_path())) {
    keptFiles += entry.path().filename().string().find(".damaged-") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(keptFiles, 1);
  // Closing and opening again shows that the replacement store reached the disk and reads as a
  // sound one.
  Prefs::CloseShared();
  EXPECT_EQ(Prefs::Shared().GetInt("fresh"), 1);
  // Closed before the old paths return, so later users do not keep a store inside a folder that is
  // about to be removed.
  Prefs::CloseShared();
  Paths::SetCurrent(before);
}

}  // namespace
}  // namespace Stage
