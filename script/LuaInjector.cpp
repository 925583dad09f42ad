/*
 * Writes each configured value into a script table, picking the route from the shape of the key.
 * The value is resolved first (component, shared asset or plain object), then goes through one of
 * three setters: path, array slot or plain field. Errors are logged with the key and end that
 * injection alone.
 */
#include "script/LuaInjector.h"

#include <charconv>

#include "stage/core/Component.h"
#include "stage/log/Log.h"

namespace scriptExt {
namespace {

std::string Describe(const Stage::Object* object) {
  return object ? object->name() + " (" + std::to_string(object->GetInstanceID()) + ")" : std::string("null");
}

}  // namespace

void Injection::Inject(const Stage::Lua::Table& table) const {
  Stage::Object* object = value.get();
  // Shared assets go with their owner, so the script's handle keeps them alive.
  const auto pushAsset = [&](auto&& set) { return set(value.asset); };
  Stage::Component* component = nullptr;
  if (asComponent) {
    component = dynamic_cast<Stage::Component*>(object);
    if (object && !component) {
      Stage::Log::Error("LuaInjector: \"" + key + "\" wants a component, got " + Describe(object));
      return;
    }
  }
  // The value types differ, so each setter is a generic lambda and the type is chosen here once;
  // asComponent wins over an asset.
  const auto store = [&](auto&& set) {
    if (asComponent) return set(component);
    if (value.asset) return pushAsset(set);
    return set(object);
  };

  bool stored = false;
  // The dot is tested first, so a key such as "a.b#3" goes to SetPath whole and its '#' is not
  // split off.
  if (key.find('.') != std::string::npos) {
    stored = store([&](const auto& v) { return table.SetPath(key, v); });
  } else if (const auto hash = key.find('#'); hash != std::string::npos) {
    const std::string field = key.substr(0, hash);
    const std::string indexText = key.substr(hash + 1);
    std::int32_t index = 0;
    const auto [end, error] = std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
    // "slots#3" gives field "slots" and index 3; "slots#", "slots#3x" and "slots#3000000000" stop
    // here, since all the text after '#' must parse and fit.
    if (error != std::errc{} || end != indexText.data() + indexText.size()) {
      Stage::Log::Error("LuaInjector: \"" + key + "\" has no 32-bit index after '#'");
      return;
    }
    const Stage::Lua::Table holder = table.GetTable(field);
    if (!holder) {
      Stage::Log::Error("LuaInjector: \"" + key + "\": the field \"" + field + "\" holds no table");
      return;
    }
    stored = store([&](const auto& v) { return holder.Set(static_cast<lua_Integer>(index), v); });
  } else {
    stored = store([&](const auto& v) { return table.Set(key, v); });
  }
  if (!stored) Stage::Log::Error("LuaInjector: \"" + key + "\" could not take " + Describe(object));
}

void LuaInjector::Inject(const Stage::Lua::Table& table) const {
  for (const Injection& injection : injections) injection.Inject(table);
}

}  // namespace scriptExt
