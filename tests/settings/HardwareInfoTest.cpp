// The hardware score on the reference device and its neighbours, the text of the figures,
// the model-number levels, the resolution cap, and this machine's own figures.
#include <gtest/gtest.h>

#include <cstdio>

#include "settings/GameSetting.h"
#include "settings/HardwareInfo.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/Screen.h"
#include "stage/services/Device.h"
#include "stage/time/App.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"

namespace {

using Framework::Setting::GameSetting;
using Framework::Setting::HardwareInfo;
using EScore = HardwareInfo::EScore;
using Figures = HardwareInfo::SimpleHardWareInfo;

// Scores one changed figure at a time against the reference, which by definition gets 100. The
// level does not follow from the score alone: 96 is LOW at shader level 44 but MID at 45, and 99
// is LOW with 2999 MB of memory. At the upper end 150 is still MID and 151 is HIGH.
TEST(HardwareInfo, TheReferenceAndItsNeighboursScoreAsTheRuleSays) {
  struct Case {
    const char* what;
    // Applied to a fresh copy of the reference, so a row shows the effect of its own change and
    // nothing carries over to the next.
    std::function<void(Figures&)> change;
    int score;
    EScore level;
  };
  const Case cases[] = {
      {"the reference", [](Figures&) {}, 100, EScore::MID},
      {"shader level 44", [](Figures& u) { u.gpuShaderLevel = 44; }, 96, EScore::LOW},
      {"shader level 45", [](Figures& u) { u.gpuShaderLevel = 45; }, 96, EScore::MID},
      {"8 cores", [](Figures& u) { u.processorCount = 8; }, 100, EScore::MID},
      {"2 cores", [](Figures& u) { u.processorCount = 2; }, 83, EScore::LOW},
      {"double memory, textures and graphics memory",
       [](Figures& u) {
         // Doubles the reference's 3072, 1024 and 16384. The expected 233 is more than twice 100,
         // so the gains of the separate figures are not simply averaged.
         u.systemMemory = 6144;
         u.gpuMemory = 2048;
         u.maxTextureSize = 32768;
       },
       233, EScore::HIGH},
      {"no image effects", [](Figures& u) { u.supportsImageEffects = false; }, 75, EScore::LOW},
      {"no shadows", [](Figures& u) { u.supportsShadows = false; }, 10, EScore::LOW},
      {"no compute shaders", [](Figures& u) { u.supportsComputeShaders = false; }, 50, EScore::LOW},
      {"no multithreaded rendering", [](Figures& u) { u.gpuMultiThread = false; }, 83, EScore::LOW},
      {"2999 MB memory", [](Figures& u) { u.systemMemory = 2999; }, 99, EScore::LOW},
      {"half the frequency", [](Figures& u) { u.processorFrequency = 1024; }, 83, EScore::LOW},
      {"at the top of MID", [](Figures& u) { u.systemMemory = 7680; }, 150, EScore::MID},
      {"at the bottom of HIGH", [](Figures& u) { u.systemMemory = 7773; }, 151, EScore::HIGH},
  };
  // The memory rows can be checked by hand, as they fit memory weighing a third of the score: 7680
  // / 3072 = 2.5, and (2 + 2.5) / 3 gives 150; 7773 MB gives 151.01, cut to 151; 2999 MB gives
  // 99.2, cut to 99.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Figures u = HardwareInfo::Reference();
    c.change(u);
    const auto result = HardwareInfo::CalculateAndroidScore(u, HardwareInfo::Reference(), {});
    EXPECT_EQ(result.score, c.score);
    EXPECT_EQ(result.scoreLev, c.level);
  }
}

TEST(HardwareInfo, OnlyAMissingFeatureTheReferenceHasCosts) {
  // A device with a feature the reference lacks is not penalised for the difference.
  const std::function<void(Figures&)> dropFeatures[] = {
      [](Figures& f) { f.supportsShadows = false; }, [](Figures& f) { f.supportsComputeShaders = false; },
      [](Figures& f) { f.supportsImageEffects = false; }, [](Figures& f) { f.gpuMultiThread = false; }};
  // The roles are swapped here: the full reference is the device and the reduced copy is what it
  // is measured against. Without shadows on the device the score was 10; without them on the
  // reference it stays 100.
  for (const auto& drop : dropFeatures) {
    Figures r = HardwareInfo::Reference();
    drop(r);
    const auto result = HardwareInfo::CalculateAndroidScore(HardwareInfo::Reference(), r, {});
    EXPECT_EQ(result.score, 100);
    EXPECT_EQ(result.scoreLev, EScore::MID);
  }
}

TEST(HardwareInfo, TheInfoTextNamesEveryFigureInOrder) {
  auto& info = HardwareInfo::Instance();
  Figures u = HardwareInfo::Reference();
  // The two texts are set here so that the expected line does not depend on what the reference
  // holds for them.
  u.gpuDeviceType = "Vulkan";
  u.cpuType = "ARMv8";
  info.SetUserConfig(u);
  // The score and level at the end of the text come from this call, so it has to follow
  // SetUserConfig and precede GetInfo.
  info.CalculateHardwareScore();
  EXPECT_EQ(info.GetInfo(),
            "gpuDeviceType = Vulkan,gpuMemory = 1024,gpuMultiThread = True,gpuShaderLevel = 50,"
            "maxTextureSize = 16384,cpuType = ARMv8,processorCount = 4,processorFrequency = 2048,"
            "systemMemory = 3072,supportsComputeShaders = True,supportsImageEffects = True,"
            "supportsShadows = True,\n socre = 100,lev = MID");
  // Figures never filled in show as -1 for numbers, False for features, "Null" for the device type
  // and an empty cpuType.
  EXPECT_EQ(Figures{}.ToString(),
            "gpuDeviceType = Null,gpuMemory = -1,gpuMultiThread = False,gpuShaderLevel = -1,maxTextureSize = -1,"
            "cpuType = ,processorCount = -1,processorFrequency = -1,systemMemory = -1,"
            "supportsComputeShaders = False,supportsImageEffects = False,supportsShadows = False,");
}

TEST(HardwareInfo, ModelNumbersGiveTheirLevels) {
  Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  Testing::DebuggerToLog forward;
  struct Case {
    const char* model;
    EScore level;
  };
  // Phones and tablets have separate limits: a 7 is MID for an iPhone but HIGH for an iPad. A
  // number that cannot be read ("iPhonex,1"), one without its comma ("iPhone8") and any other
  // family ("Pixel 7") come out LOW.
  const Case cases[] = {{"iPhone10,3", EScore::HIGH}, {"iPhone7,2", EScore::MID}, {"iPhone6,1", EScore::LOW},
                        {"iPhonex,1", EScore::LOW},   {"iPhone8", EScore::LOW},   {"iPad7,5", EScore::HIGH},
                        {"iPad6,11", EScore::MID},    {"iPad5,1", EScore::MID},   {"iPad4,1", EScore::LOW},
                        {"Pixel 7", EScore::LOW}};
  for (const Case& c : cases) EXPECT_EQ(HardwareInfo::CalculateIosScore(c.model), c.level) << c.model;
  EXPECT_TRUE(log.Has("iphone 10.3,HIGH"));
  // A part that is not a number becomes 0 while the readable part is kept.
  EXPECT_EQ(HardwareInfo::GetDeviceNum("12,x"), (std::pair<int, int>{12, 0}));
}

TEST(HardwareInfo, ThisMachinesFiguresScoreToASaneLevel) {
  Stage::App app;
  const Figures u = HardwareInfo::ReadDeviceFigures();
  // These figures differ from machine to machine, so they are only checked to be present; -1 would
  // mean not filled in.
  EXPECT_GT(u.processorCount, 0);
  EXPECT_GT(u.systemMemory, 0);
  EXPECT_EQ(u.gpuDeviceType, "Null");
  EXPECT_EQ(u.maxTextureSize, 16384);
  const auto result = HardwareInfo::CalculateAndroidScore(u, HardwareInfo::Reference(), {});
  // Drawing in software, without a graphics processor of its own: low, but a real score.
  EXPECT_EQ(result.scoreLev, EScore::LOW);
  // The exact score depends on the machine as well, so only its lower bound is checked and the
  // value is printed for the reader.
  EXPECT_GE(result.score, 0);
  std::printf("this machine: %s score %d %s\n", u.ToString().c_str(), result.score,
              std::string(HardwareInfo::ScoreName(result.scoreLev)).c_str());
}

TEST(DeviceFigures, CpuInfoTextGivesTheModelAndTheHighestFrequency) {
  // The highest frequency wins over the processors, without its fraction: 1800.500 and 2596.120
  // give 2596. The last line, "fast", is no number and leaves that result alone.
  const auto parsed = Stage::ParseCpuInfo(
      "processor\t: 0\nmodel name\t: Example CPU 9\ncpu MHz\t\t: 1800.500\n\n"
      "processor\t: 1\nmodel name\t: Example CPU 9\ncpu MHz\t\t: 2596.120\ncpu MHz\t: fast\n");
  EXPECT_EQ(parsed.modelName, "Example CPU 9");
  EXPECT_EQ(parsed.highestMHz, 2596);
  const auto empty = Stage::ParseCpuInfo("");
  // With no text the frequency is -1 and not 0, the same mark the hardware figures use for
  // unknown.
  EXPECT_EQ(empty.highestMHz, -1);
  EXPECT_EQ(empty.modelName, "");
}

TEST(GameSetting, TheResolutionIsCappedAtTheOrientationsHeight) {
  struct Case {
    float width, height;
    float cappedWidth, cappedHeight;
  };
  // Portrait is capped at a height of 2400, landscape at 1080, and the width shrinks in
  // proportion: 1440 * 2400 / 3040 = 1136.84 and 3040 * 1080 / 1440 = 2280. Sizes within the cap
  // pass unchanged.
  const Case cases[] = {
      {1440, 3040, 1136.84f, 2400}, {1080, 1920, 1080, 1920}, {3040, 1440, 2280, 1080}, {1920, 1080, 1920, 1080}};
  for (const Case& c : cases) {
    const auto capped = GameSetting::CapResolution(c.width, c.height);
    EXPECT_NEAR(capped.width, c.cappedWidth, 0.01) << c.width << "x" << c.height;
    EXPECT_NEAR(capped.height, c.cappedHeight, 0.01) << c.width << "x" << c.height;
  }
  auto& setting = GameSetting::Instance();
  EXPECT_EQ(setting.GetDefaultQuality(), 1);
  setting.cachedScreenWidth = 1440;
  setting.cachedScreenHeight = 3040;
  setting.Init();  // no app: the cached size stands for the screen
  EXPECT_NEAR(setting.cachedScreenHeight, 2400, 0.01);
  Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  // The ratio applies to the capped size, not to the screen's own: half of 1136.84 x 2400, in
  // whole pixels, is 568 x 1200.
  setting._ChangeResolution(0.5f);
  EXPECT_EQ(setting.requestedResolution().width, 568);
  EXPECT_EQ(setting.requestedResolution().height, 1200);
  EXPECT_TRUE(log.Has("--->ratio0.5"));

  std::vector<bool> depth;
  // The hook refers to the local vector while the setting outlives the test, so it has to be
  // cleared again before the test ends.
  setting.SetDepthBuffer = [&](bool on) { depth.push_back(on); };
  setting._ChangeDepthBuffer(false);
  EXPECT_FALSE(setting.enableDepth);
  EXPECT_EQ(depth, std::vector<bool>{false});
  setting.SetDepthBuffer = nullptr;
  // Puts the shared setting back for whichever test uses it next.
  setting.enableDepth = true;
}

// A resolution change reaches the screen: the game sees the new size from the frame after the
// next one and draws at it (the log line, read right after the request, shows the old size).
TEST(GameSetting, AResolutionChangeResizesTheScreenAfterTheNextFrame) {
  Stage::App app;
  app.Module<Stage::RenderSystem>().UseNullBackend(
      {.width = 1440, .height = 3040, .dpi = 480, .safeArea = {0, 0, 1440, 2880}});
  auto& setting = GameSetting::Instance();
  // The shared setting may still hold a size from another test, so the new screen is read in
  // before Init caps it.
  setting.CacheScreen();
  setting.Init();
  Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  setting._ChangeResolution(0.5f);
  EXPECT_TRUE(log.Has("当前屏幕原始分辨率1440x3040--->ratio0.5"));
  EXPECT_EQ(Stage::Screen::width(), 1440);
  app.Step(1.0 / 30);
  EXPECT_EQ(Stage::Screen::width(), 568);
  EXPECT_EQ(Stage::Screen::height(), 1200);
  // The safe area shrinks with the height, from 2880 of 3040 to about 1136.84 of 1200.
  EXPECT_NEAR(Stage::Screen::safeArea().height, 2880.0f * 1200 / 3040, 0.01f);
  app.Step(1.0 / 30);
  EXPECT_EQ(app.Module<Stage::RenderSystem>().lastFrame().width, 568);
  EXPECT_EQ(app.Module<Stage::RenderSystem>().lastFrame().height, 1200);

  // No size at all (a setting made before the screen was known) changes nothing.
  setting.cachedScreenWidth = setting.cachedScreenHeight = 0;
  // Half of nothing is still nothing: the request is refused with a log line, and the screen keeps
  // its 568 after another frame.
  setting._ChangeResolution(0.5f);
  app.Step(1.0 / 30);
  EXPECT_EQ(Stage::Screen::width(), 568);
  EXPECT_TRUE(log.Has("a resolution needs a positive width and height"));
}

}  // namespace
