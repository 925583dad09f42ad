#pragma once
// The simple loader contract: load a template by path, instantiate it, hand back a task number.
#include <cstdint>
#include <functional>
#include <string>

#include "stage/core/SceneObject.h"

namespace Framework::ObjLoader {

class IObjLoader {
 public:
  using Loaded = std::function<void(Stage::SceneObject&)>;
  virtual ~IObjLoader() = default;
  virtual std::uint64_t Load(const std::string& resPath, Loaded callBack) = 0;
  virtual void UnLoad(std::uint64_t taskId, const std::string& resPath, Stage::SceneObject* obj) = 0;
};

}  // namespace Framework::ObjLoader
