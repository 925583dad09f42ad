#pragma once
// How capable the device is, as one score and a level: its graphics, processor and memory
// figures compared with a fixed reference device. The scripts pick graphics settings from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/pattern/Singleton.h"

namespace Framework::Setting {

enum class GameQuality : std::int32_t { HIGH = 1, MID = 2, LOW = 3 };
enum class ShaderLOD : std::int32_t { HIGH = 500, MID = 400, LOW = 300 };

class HardwareInfo : public Pattern::Singleton::Singleton<HardwareInfo> {
 public:
  enum class EScore : std::int32_t { LOW = 0, MID = 1, HIGH = 2 };
  [[nodiscard]] static std::string_view ScoreName(EScore level);

  struct SimpleHardWareInfo {
    std::string gpuDeviceType = "Null";  // the graphics interface; "Null" without one
    int gpuMemory = -1;                  // MB
    bool gpuMultiThread = false;
    int gpuShaderLevel = -1;  // 50 for level 5.0
    int maxTextureSize = -1;  // pixels
    int systemMemory = -1;    // MB
    std::string cpuType;
    int processorCount = -1;
    int processorFrequency = -1;  // MHz
    bool supportsComputeShaders = false;
    bool supportsImageEffects = false;
    bool supportsShadows = false;

    // "gpuDeviceType = ...,gpuMemory = ...," and so on, every field with a comma after it.
    [[nodiscard]] std::string ToString() const;
  };

  struct HardwareComparsionWeights {
    int ignoreCoresAbove = 4;
    float gpuMultithreadPenalty = 0.5f;
    float computePenalty = 0.5f;
    float imageEffectPenalty = 0.25f;
    float shadowPenalty = 0.9f;
  };

  struct Score {
    int score = 0;
    EScore scoreLev = EScore::LOW;
  };

  // The device everything is compared with.
  [[nodiscard]] static SimpleHardWareInfo Reference();
  // The comparison rule, in single precision.
  [[nodiscard]] static Score CalculateAndroidScore(const SimpleHardWareInfo& u, const SimpleHardWareInfo& r,
                                                   const HardwareComparsionWeights& w);
  // The level by model number ("iPhone10,3", "iPad6,11"); the score is not touched.
  [[nodiscard]] static EScore CalculateIosScore(std::string_view model);
  // Major and minor number of "10,3"; 0 where a part does not parse.
  [[nodiscard]] static std::pair<int, int> GetDeviceNum(std::string_view numbers);
  // The figures of the machine the game runs on (the active render back end for graphics).
  [[nodiscard]] static SimpleHardWareInfo ReadDeviceFigures();

  // Reads the figures once, then scores them.
  void CalculateHardwareScore();
  // The figures (when read) and "\n socre = {0},lev = {1}".
  [[nodiscard]] std::string GetInfo() const;

  [[nodiscard]] int score() const { return _score; }
  [[nodiscard]] EScore scoreLev() const { return _scoreLev; }
  [[nodiscard]] const std::optional<SimpleHardWareInfo>& userConfig() const { return _userConfig; }
  // Figures to score instead of the machine's own (tests, a device profile); read once otherwise.
  void SetUserConfig(SimpleHardWareInfo figures) { _userConfig = std::move(figures); }

 private:
  friend class Pattern::Singleton::Singleton<HardwareInfo>;
  HardwareInfo() = default;

  void CalcaulatePcScore() { _scoreLev = EScore::MID; }

  int _score = 0;
  EScore _scoreLev = EScore::LOW;
  std::optional<SimpleHardWareInfo> _userConfig;
  std::optional<HardwareComparsionWeights> _comparisonWeights;
};

}  // namespace Framework::Setting
