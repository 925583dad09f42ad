#pragma once

namespace scriptExt {

// Makes the system classes the scripts use known to the scripts through the type
// registry: the script host's components, load requests, and the engine classes of views.
// Once per process; later calls do nothing.
void BindScriptClasses();

}  // namespace scriptExt
