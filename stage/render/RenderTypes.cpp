/*
 * Requests the type record of Camera for its registering effect alone.
 */
#include "stage/render/RenderTypes.h"

#include "stage/render/Camera.h"

namespace Stage {

void RegisterRenderTypes() { (void)TypeOf<Camera>(); }

}  // namespace Stage
