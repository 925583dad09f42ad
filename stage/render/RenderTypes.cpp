/*
 * Makes the camera and render texture types known through TypeOf.
 */
#include "stage/render/RenderTypes.h"

#include "stage/render/Camera.h"
#include "stage/render/RenderTexture.h"

namespace Stage {

void RegisterRenderTypes() {
  (void)TypeOf<Camera>();
  (void)TypeOf<RenderTexture>();
}

}  // namespace Stage
