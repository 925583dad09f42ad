#include "stage/video/VideoTypes.h"

#include "stage/video/VideoPlayer.h"

namespace Stage {

void RegisterVideoTypes() { (void)TypeOf<VideoPlayer>(); }

}  // namespace Stage
