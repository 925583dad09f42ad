/*
 * Rates a device as LOW, MID or HIGH. CalculateHardwareScore reads the device's figures once,
 * weighs them against the fixed ones of Reference and stores score and level, which GetInfo turns
 * into text. CalculateIosScore is a separate path that goes by the model name and stores nothing.
 * The scoring functions work on their arguments alone, so they can be tried with made-up figures.
 */
#include "settings/HardwareInfo.h"

#include <charconv>

#include "framework/logging/Debugger.h"
#include "stage/render/SystemInfo.h"
#include "stage/services/Device.h"
#include "stage/time/App.h"

namespace Framework::Setting {
namespace {

std::string TrueFalse(bool value) { return value ? "True" : "False"; }

// The whole text as a decimal number; 0 when it is not one.
int Decimal(std::string_view text) {
  int value = 0;
  // from_chars stops at the first character that doesn't fit, so the end is compared as well: "12"
  // gives 12, but "12x" gives 0, as does a number too large for int.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace

std::string_view HardwareInfo::ScoreName(EScore level) {
  switch (level) {
    case EScore::LOW: return "LOW";
    case EScore::MID: return "MID";
    case EScore::HIGH: return "HIGH";
  }
  return "LOW";
}

std::string HardwareInfo::SimpleHardWareInfo::ToString() const {
  return "gpuDeviceType = " + gpuDeviceType + "," + "gpuMemory = " + std::to_string(gpuMemory) + "," +
         "gpuMultiThread = " + TrueFalse(gpuMultiThread) + "," + "gpuShaderLevel = " + std::to_string(gpuShaderLevel) +
         "," + "maxTextureSize = " + std::to_string(maxTextureSize) + "," + "cpuType = " + cpuType + "," +
         "processorCount = " + std::to_string(processorCount) + "," +
         "processorFrequency = " + std::to_string(processorFrequency) + "," +
         "systemMemory = " + std::to_string(systemMemory) + "," +
         "supportsComputeShaders = " + TrueFalse(supportsComputeShaders) + "," +
         "supportsImageEffects = " + TrueFalse(supportsImageEffects) + "," +
         "supportsShadows = " + TrueFalse(supportsShadows) + ",";
}

// The device that scores exactly 100: compared with itself, each ratio is 1. Its 3072 of memory
// also clears the 3000 limit in CalculateAndroidScore, so it rates MID.
HardwareInfo::SimpleHardWareInfo HardwareInfo::Reference() {
  SimpleHardWareInfo r;
  r.supportsImageEffects = true;
  r.supportsShadows = true;
  r.gpuMemory = 1024;
  r.gpuMultiThread = true;
  r.gpuShaderLevel = 50;
  r.maxTextureSize = 16384;
  r.processorCount = 4;
  r.processorFrequency = 2048;
  r.supportsComputeShaders = true;
  r.systemMemory = 3072;
  return r;
}

HardwareInfo::Score HardwareInfo::CalculateAndroidScore(const SimpleHardWareInfo& u, const SimpleHardWareInfo& r,
                                                        const HardwareComparsionWeights& w) {
  const auto f = [](int v) { return static_cast<float>(v); };
  // a is the graphics part, a product, so one weak figure pulls down the whole: half the memory
  // and half the texture size give 0.25. A reference figure below 1 is left out, which also avoids
  // dividing by zero.
  float a = r.gpuMemory >= 1 ? f(u.gpuMemory) / f(r.gpuMemory) : 1.0f;
  if (r.gpuShaderLevel >= 1) a *= f(u.gpuShaderLevel) / f(r.gpuShaderLevel);
  if (r.maxTextureSize >= 1) a *= f(u.maxTextureSize) / f(r.maxTextureSize);
  if (!u.gpuMultiThread && r.gpuMultiThread) a *= 1.0f - w.gpuMultithreadPenalty;

  // With more cores than ignoreCoresAbove the count has no influence and b starts at 1; the clock
  // ratio still applies.
  float b = 1.0f;
  if (u.processorCount <= w.ignoreCoresAbove && r.processorCount >= 1) b = f(u.processorCount) / f(r.processorCount);
  if (r.processorFrequency > 1) b *= f(u.processorFrequency) / f(r.processorFrequency);

  const float c = r.systemMemory >= 1 ? f(u.systemMemory) / f(r.systemMemory) : 1.0f;
  // Graphics, processor and memory weigh the same, so a strong part can make up for a weak one:
  // 0.5, 1 and 1.5 average to 1.
  float d = (a + b + c) / 3.0f;
  if (u.supportsShadows != r.supportsShadows && !u.supportsShadows) d *= 1.0f - w.shadowPenalty;
  // A low level can be forced whatever the score. With a reference of 50, shader level 45 is a gap
  // of 5 and passes, while 44 forces LOW.
  bool forceLow = r.gpuShaderLevel - u.gpuShaderLevel > 5 || u.systemMemory < 3000;
  if (u.supportsComputeShaders != r.supportsComputeShaders && !u.supportsComputeShaders) {
    forceLow = true;
    d *= 1.0f - w.computePenalty;
  }
  Score out;
  // Lacking image effects settles the level as LOW at once; the score is still worked out, with
  // its penalty, for display.
  if (u.supportsImageEffects != r.supportsImageEffects && !u.supportsImageEffects) {
    out.score = static_cast<int>(d * (1.0f - w.imageEffectPenalty) * 100.0f);
    out.scoreLev = EScore::LOW;
    return out;
  }
  out.score = static_cast<int>(d * 100.0f);
  // The cast above drops the fraction, so 84.9 counts as 84 and is LOW. MID runs from 85 to 150,
  // both included, and HIGH starts at 151.
  if (out.score < 85 || forceLow)
    out.scoreLev = EScore::LOW;
  else if (out.score <= 150)
    out.scoreLev = EScore::MID;
  else
    out.scoreLev = EScore::HIGH;
  return out;
}

// Takes the first two numbers of a comma list: "10,3" gives 10 and 3, and anything after a second
// comma is ignored. Without a comma both are 0, even if the text is a number.
std::pair<int, int> HardwareInfo::GetDeviceNum(std::string_view numbers) {
  const auto comma = numbers.find(',');
  if (comma == std::string_view::npos) return {0, 0};
  std::string_view second = numbers.substr(comma + 1);
  second = second.substr(0, second.find(','));
  return {Decimal(numbers.substr(0, comma)), Decimal(second)};
}

// "iPhone7,2" has major number 7 and rates MID; 8 and up is HIGH. For "iPad" names 5 and 6 are MID
// and 7 and up HIGH. Other names, and those whose number can't be read, end as LOW.
HardwareInfo::EScore HardwareInfo::CalculateIosScore(std::string_view model) {
  EScore level = EScore::LOW;
  if (model.rfind("iPhone", 0) == 0) {
    const auto [major, minor] = GetDeviceNum(model.substr(6));
    level = major < 7 ? EScore::LOW : major == 7 ? EScore::MID : EScore::HIGH;
    Debugger::Debugger::Log("iphone {0}.{1},{2}", major, minor, std::string(ScoreName(level)));
  } else if (model.rfind("iPad", 0) == 0) {
    const int major = GetDeviceNum(model.substr(4)).first;
    level = major > 6 ? EScore::HIGH : (major == 5 || major == 6) ? EScore::MID : EScore::LOW;
  }
  return level;
}

HardwareInfo::SimpleHardWareInfo HardwareInfo::ReadDeviceFigures() {
  SimpleHardWareInfo u;
  const Stage::DeviceFigures device = Stage::Device::figures();
  u.cpuType = device.processorName;
  u.processorCount = device.processorCount;
  u.processorFrequency = device.processorFrequencyMHz;
  u.systemMemory = device.systemMemoryMB;
  // The renderer's figures come from the back end in use: SDL's renderer in a window, the
  // rasteriser headless (and without an app). Neither has shaders, compute, image effects or
  // shadows of its own.
  const Stage::RendererFigures renderer =
      Stage::App::TryCurrent() ? Stage::SystemInfo::rendererFigures() : Stage::RendererFigures{};
  if (Stage::App::TryCurrent()) u.gpuDeviceType = std::string(Stage::SystemInfo::graphicsApi());
  u.gpuMultiThread = false;
  u.gpuMemory = renderer.graphicsMemoryMB;
  // Against the reference's 50 this 0 makes the graphics part of the score 0 and forces the level
  // to LOW, however strong the processor and memory are.
  u.gpuShaderLevel = 0;
  u.maxTextureSize = renderer.maxTextureSize;
  return u;
}

void HardwareInfo::CalculateHardwareScore() {
  // Figures and weights already present are kept, so a later call repeats the rating without
  // reading the device again.
  if (!_userConfig) _userConfig = ReadDeviceFigures();
  if (!_comparisonWeights) _comparisonWeights = HardwareComparsionWeights{};
  const Score result = CalculateAndroidScore(*_userConfig, Reference(), *_comparisonWeights);
  _score = result.score;
  _scoreLev = result.scoreLev;
}

// Before any figures are read, just the score line is returned, with the stored score and level.
std::string HardwareInfo::GetInfo() const {
  std::string info = _userConfig ? _userConfig->ToString() : std::string();
  return info + "\n socre = " + std::to_string(_score) + ",lev = " + std::string(ScoreName(_scoreLev));
}

}  // namespace Framework::Setting
