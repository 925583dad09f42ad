#pragma once
// The clear bar's render materials, one per slot: copies of one template whose render queues
// rise with the slot, so a tile in a later slot draws over the one before it.
#include <cstdint>
#include <memory>
#include <vector>

#include "stage/assets/Material.h"
#include "stage/reflect/TypeRegistry.h"

namespace Game::Korrow {

struct MaterialPool {
  // Slot 0 draws at this queue, slot i at BASE_QUEUE + i.
  static constexpr int BASE_QUEUE = 3051;

  std::shared_ptr<Stage::Material> template_;  // "template" in files

  // The material of slot `idx`, made on first request; none (logged) without a template or
  // for a negative slot.
  [[nodiscard]] std::shared_ptr<Stage::Material> GetMat(std::int32_t idx);
  [[nodiscard]] std::size_t CachedCount() const { return _list.size(); }

  static void Reflect(Stage::StructBuilder<MaterialPool>& s) { s.Field("template", &MaterialPool::template_); }

 private:
  std::vector<std::shared_ptr<Stage::Material>> _list;
};

}  // namespace Game::Korrow
