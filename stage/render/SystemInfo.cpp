/*
 * Forwards each query to the render system of the current App, looked up anew on every call, so
 * nothing is cached here and an App with that module must be current.
 */
#include "stage/render/SystemInfo.h"

#include <algorithm>
#include <iterator>

#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"

namespace Stage {

std::string_view SystemInfo::graphicsApi() { return App::Current().Module<RenderSystem>().backend().graphicsApi(); }
bool SystemInfo::supportsInstancing() { return App::Current().Module<RenderSystem>().backend().supportsInstancing(); }
RendererFigures SystemInfo::rendererFigures() { return App::Current().Module<RenderSystem>().backend().figures(); }

int QualitySettings::GetQualityLevel() { return App::Current().Module<RenderSystem>().qualityLevel; }
void QualitySettings::SetQualityLevel(int level) {
  // Three names hold the level to 0..2: 7 is stored as 2.
  App::Current().Module<RenderSystem>().qualityLevel = std::clamp(level, 0, static_cast<int>(std::size(kNames)) - 1);
}

}  // namespace Stage
