#pragma once

namespace Framework::Setting {

// Makes GameSetting known to the scripts. Once per process.
void BindSettingClasses();

}  // namespace Framework::Setting
