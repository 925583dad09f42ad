#pragma once

namespace Framework::Storage {

// Makes StorageManager known to the scripts. Once per process.
void BindStorageClasses();

}  // namespace Framework::Storage
