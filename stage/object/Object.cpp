/*
 * Gives objects increasing ids and a shared Life, whose pointer the destructor clears so that
 * surviving handles read null.
 */
#include "stage/object/Object.h"

namespace Stage {

int Object::NextId() {
  static std::atomic<int> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

Object::Object() : Object(std::string{}) {}

Object::Object(std::string name) : name_(std::move(name)), id_(NextId()), life_(std::make_shared<Life>(Life{this})) {}

Object::~Object() { life_->object = nullptr; }

}  // namespace Stage
