#pragma once

namespace Framework::Sdk {

// Makes Ads, FbSdk and AppleManager known to the scripts. Once per process.
void BindSdkClasses();

}  // namespace Framework::Sdk
