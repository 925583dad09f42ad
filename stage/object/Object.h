#pragma once
// Base of every engine object: a name, an instance id and a life that handles observe.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace Stage {

class Object;

// Shared between an object and the handles to it; cleared when the object dies.
struct Life {
  Object* object = nullptr;
};

class Object {
 public:
  Object();
  explicit Object(std::string name);
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  [[nodiscard]] virtual const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] int GetInstanceID() const { return id_; }

  // False once destruction has run (handles read as null from then on).
  [[nodiscard]] bool IsAlive() const { return life_->object != nullptr; }
  // True from the moment destruction was asked for, deferred or not.
  [[nodiscard]] bool IsDestroyRequested() const { return destroyRequested_; }

  [[nodiscard]] const std::shared_ptr<Life>& life() const { return life_; }

 protected:
  void MarkDestroyRequested() { destroyRequested_ = true; }
  // Handles read as null from now on; the memory goes later.
  void MarkDead() { life_->object = nullptr; }
  friend class Destroyer;

 private:
  bool tearingDown_ = false;
  static int NextId();

  std::string name_;
  int id_;
  std::shared_ptr<Life> life_;
  bool destroyRequested_ = false;
};

}  // namespace Stage
