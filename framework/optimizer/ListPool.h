#pragma once
// Recycles lists; a released list comes back empty. Main thread only.
#include <memory>
#include <vector>

#include "framework/optimizer/ObjectPool.h"

namespace Framework::OptimizerExt {

template <class T>
class ListPool {
 public:
  using List = std::vector<T>;

  [[nodiscard]] static std::shared_ptr<List> Get() { return Pool().Get(); }
  // Clears the list and keeps it; it must not be used after this.
  static void Release(std::shared_ptr<List> list) { Pool().Release(std::move(list)); }

 private:
  static ObjectPool<List>& Pool() {
    static ObjectPool<List> s_ListPool(nullptr, [](List& l) { l.clear(); });
    return s_ListPool;
  }
};

}  // namespace Framework::OptimizerExt
