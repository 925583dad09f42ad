/*
 * Start does the one-time set-up in a fixed order: asset settings first, then logging, then tweens
 * and the environment report, and last the asynchronous start of the asset service. Its completion
 * callback decides whether a scene is loaded. Update afterwards only keeps the asset service's log
 * switch equal to the component's field.
 */
#include "framework/bootstrap/Initializer.h"

#include "settings/HardwareInfo.h"

#include "assets/names/R.h"
#include "assets/service/Assets.h"
#include "framework/logging/Debugger.h"
#include "stage/log/Log.h"
#include "stage/render/Screen.h"
#include "stage/render/SystemInfo.h"
#include "stage/time/Time.h"
#include "stage/tween/Tweens.h"

namespace Game {

using Framework::Debugger::Debugger;
using hoard::Assets;

void Initializer::Reflect(Stage::TypeBuilder<Initializer>& t) {
  t.Base<Stage::Behaviour>()
      .Field("development", &Initializer::development)
      .Field("useEditorUpdate", &Initializer::useEditorUpdate)
      .Field("loggable", &Initializer::loggable)
      .Field("splashScene", &Initializer::splashScene)
      .Field("loadSplashScene", &Initializer::loadSplashScene)
      .Field("verifyBy", &Initializer::verifyBy)
      .Field("patches4Init", &Initializer::patches4Init)
      .Field("updateAll", &Initializer::updateAll)
      .Field("targetFrameRate", &Initializer::targetFrameRate);
}

void Initializer::Start() {
  // These are static settings of the asset service, so they are written before Assets::Initialize
  // is called below.
  Assets::patches4Init() = patches4Init;
  Assets::updateAll() = updateAll;
  Assets::verifyBy() = verifyBy;
  Stage::Time::setTargetFrameRate(targetFrameRate);

  // The logger is installed before the first message below. The release order lets a thread that
  // reads the pointer with acquire see a fully built executor.
  Debugger::logger.store(std::make_shared<Framework::Debugger::LogExecutor>(), std::memory_order_release);
  Debugger::usePrefix = true;
  Debugger::RedirectStageLog(true);

  // Recycling and safe mode are how the tweening engine always runs; only the capacity is set.
  Stage::Tweens::SetCapacity(500, 100);

  Debugger::Log("App start ============================>");
  Debugger::Log("original version : {0}", KORROW_APP_VERSION);
  Debugger::Log("game quality  {0}", Stage::QualitySettings::GetQualityLevel());
  // Compares the name of the API in use, so a device running on another API logs false.
  Debugger::Log("support opengles 3.0 : {0}", Stage::SystemInfo::graphicsApi() == "OpenGLES3");
  Debugger::Log("support GPU Instancing===>{0}", Stage::SystemInfo::supportsInstancing());
  Debugger::Log("Screen Safe Area ======> {0}", Stage::Screen::safeArea().ToString());
  // The scripts choose their graphics settings from this score: the log shows what they saw.
  auto& hardware = Framework::Setting::HardwareInfo::Instance();
  hardware.CalculateHardwareScore();
  Debugger::Log("hardware ======> {0}", hardware.GetInfo());

  // Must come before Initialize. The field defaults to true, so the base path is cleared unless
  // the scene data turns it off.
  if (useEditorUpdate) Assets::basePath().clear();
  // The scene name and flag are captured by value, so the callback does not need this component to
  // be alive when it runs.
  Assets::Initialize([splash = splashScene, load = loadSplashScene](const std::string& error) {
    if (error.empty()) {
      if (load) (void)Assets::LoadSceneAsync(hoard::R::GetScene(splash), false);
    } else {
      // After a failure no scene is loaded here; the error is only logged.
      Stage::Log::Error("资源管理器初始化失败，错误消息" + error);
    }
  });
}

// Copied every frame so that a change to the field at run time takes effect. Start does not set
// it, so the first Update is what first applies it.
void Initializer::Update() { Assets::loggable() = loggable; }

void Initializer::EditorInit() {
  Assets::development() = development;
  Assets::loggable() = loggable;
}

}  // namespace Game
