/*
 * Builds engine objects out of decoded entries and hands the same object to later loads. Load and
 * Adopt meet in Build, which calls Make and files the result in loaded_ by entry name; names_ maps
 * the names callers used to the same record, and Select then picks the main object or a sprite.
 * Files that name other assets come back in through Resolve, so Build can run inside Build, with
 * building_ catching circles. The tables have no lock, so calls must stay on one thread.
 */
#include "stage/assets/AssetLibrary.h"

#include "stage/assets/AudioClip.h"
#include "stage/assets/DataAsset.h"
#include "stage/assets/Material.h"
#include "stage/assets/SceneAsset.h"
#include "stage/assets/ShaderWarmup.h"
#include "stage/assets/Sprite.h"
#include "stage/assets/SpriteAtlas.h"
#include "stage/assets/TextAsset.h"
#include "stage/scene/Template.h"

namespace Stage {

namespace {
// "ui/tiles.atlas.json#tile_1" → ("ui/tiles.atlas.json", "tile_1"); other names stay whole.
std::pair<std::string_view, std::string_view> SplitSprite(std::string_view name) {
  // Only an atlas name is split, so a file such as "notes#1.txt" keeps its "#" and is looked up
  // whole.
  const auto hash = name.find('#');
  if (hash == std::string_view::npos || KindOfPath(name.substr(0, hash)) != AssetKind::Atlas) return {name, {}};
  return {name.substr(0, hash), name.substr(hash + 1)};
}
std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }
}  // namespace

AssetLibrary::AssetLibrary(std::shared_ptr<const AssetStore> store) : store_(std::move(store)) {}

// Checks for a closed library first, since the store is gone by then. `sprite` is filled in even
// when the entry is not found.
std::string AssetLibrary::FindEntry(std::string_view name, std::string& sprite, std::string& error) const {
  if (!store_) {
    error = "the bundle is unloaded";
    return {};
  }
  const auto [base, part] = SplitSprite(name);
  sprite = std::string(part);
  return store_->Find(base, error);
}

// Looks at names_ alone and never asks the store, so an entry loaded under its full name is not
// found by its short file name until a load has used that one.
std::shared_ptr<Object> AssetLibrary::FindLoaded(std::string_view name, const AssetType& type, std::string& error) {
  const auto [base, sprite] = SplitSprite(name);
  auto it = names_.find(base);
  if (it == names_.end()) return nullptr;
  return Select(*it->second, sprite, type, error);
}

std::shared_ptr<Object> AssetLibrary::Load(std::string_view name, const AssetType& type, std::string& error) {
  std::string mismatch;
  // Three outcomes: an object is returned, a loaded asset of the wrong type ends the load with its
  // error, and null with an empty mismatch means the name is new and the store must be asked.
  if (auto found = FindLoaded(name, type, mismatch); found || !mismatch.empty()) {
    if (!found) error = std::move(mismatch);
    return found;
  }
  std::string sprite;
  const std::string entry = FindEntry(name, sprite, error);
  if (entry.empty()) return nullptr;
  if (auto it = loaded_.find(entry); it != loaded_.end()) {
    // The entry was loaded under another name. Remembering this one lets the next load skip the
    // store.
    Remember(SplitSprite(name).first, it->second);
    return Select(*it->second, sprite, type, error);
  }
  DecodedEntry decoded;
  if (!DecodeEntry(*store_, entry, decoded, error)) return nullptr;
  return Adopt(std::move(decoded), name, type, error);
}

std::shared_ptr<Object> AssetLibrary::Adopt(DecodedEntry decoded, std::string_view name, const AssetType& type,
                                            std::string& error) {
  // A worker may have been decoding while Close ran; its result is dropped, since Build needs the
  // store.
  if (!store_) {
    error = "the bundle was unloaded before " + Quote(name) + " finished loading";
    return nullptr;
  }
  std::shared_ptr<Loaded> loaded;
  if (auto it = loaded_.find(decoded.entry); it != loaded_.end())
    loaded = it->second;  // a synchronous load got there first
  else if (!(loaded = Build(std::move(decoded), error)))
    return nullptr;
  // The name is split again because `decoded` carries only the entry, not the sprite that was
  // asked for.
  const auto [base, sprite] = SplitSprite(name);
  Remember(base, loaded);
  return Select(*loaded, sprite, type, error);
}

void AssetLibrary::Remember(std::string_view name, const std::shared_ptr<Loaded>& loaded) {
  // The check takes the string_view as it is, so a std::string is made only for a new name.
  if (!names_.contains(name)) names_.emplace(std::string(name), loaded);
}

std::shared_ptr<Object> AssetLibrary::Select(Loaded& loaded, std::string_view sprite, const AssetType& type,
                                             std::string& error) {
  // "a.atlas.json#" has an empty sprite part and so means the atlas itself.
  if (!sprite.empty()) {
    const auto* atlas = dynamic_cast<const SpriteAtlas*>(loaded.main.get());
    std::shared_ptr<Sprite> found = atlas ? atlas->GetSprite(sprite) : nullptr;
    if (!found) {
      error = "no sprite " + Quote(sprite) + " in atlas " + Quote(loaded.entry);
      return nullptr;
    }
    if (!type.Accepts(*found)) {
      error = Quote(loaded.entry + "#" + std::string(sprite)) + " is a Sprite, not a " + std::string(type.name());
      return nullptr;
    }
    return found;
  }
  if (type.Accepts(*loaded.main)) return loaded.main;
  if (auto texture = std::dynamic_pointer_cast<Texture2D>(loaded.main)) {
    // Kept in the record so that repeated requests give the same sprite, as they do for the
    // texture.
    if (!loaded.sprite) loaded.sprite = Sprite::Covering(texture);
    if (type.Accepts(*loaded.sprite)) return loaded.sprite;
  }
  error = Quote(loaded.entry) + " is a " + std::string(KindName(KindOfPath(loaded.entry))) + ", not a " +
          std::string(type.name());
  return nullptr;
}

std::shared_ptr<AssetLibrary::Loaded> AssetLibrary::Build(DecodedEntry&& decoded, std::string& error) {
  // Copied first, because `decoded` is moved into Make and the name is needed after that.
  const std::string entry = decoded.entry;
  // An entry reaches loaded_ only once it is made. If A names B and B names A, the second Build of
  // A finds it here and stops, where it would otherwise recurse without end.
  if (building_.contains(entry)) {
    error = "asset " + Quote(entry) + " refers to itself";
    return nullptr;
  }
  building_.insert(entry);
  std::string problem;
  auto object = Make(std::move(decoded), problem);
  // Erased before the result is looked at, so a failed entry can be tried again and is not taken
  // for a circle.
  building_.erase(entry);
  if (!object) {
    // A problem from a nested asset already starts with "asset \"" and names the file at fault;
    // wrapping it once per level would bury that.
    error =
        problem.starts_with("asset \"") ? problem : "asset " + Quote(entry) + " in " + store_->label() + ": " + problem;
    return nullptr;
  }
  auto loaded = std::make_shared<Loaded>(Loaded{entry, std::move(object), nullptr});
  loaded_.emplace(entry, loaded);
  names_.emplace(entry, loaded);
  return loaded;
}

// Makes the object for one kind, taking what it can out of `d` by move. Templates, scenes, data
// files, materials and warmups get options that lead their asset paths back to Resolve.
std::shared_ptr<Object> AssetLibrary::Make(DecodedEntry&& d, std::string& error) {
  std::string name(BaseNameOf(d.entry));
  switch (d.kind) {
    case AssetKind::Text: return std::make_shared<TextAsset>(std::move(name), std::move(d.bytes));
    case AssetKind::Texture: return std::make_shared<Texture2D>(std::move(name), std::move(d.image));
    case AssetKind::Audio:
      return std::make_shared<AudioClip>(std::move(name), d.audio,
                                         std::vector<std::uint8_t>(d.bytes.begin(), d.bytes.end()));
    case AssetKind::Template: {
      auto read = Template::Read(d.bytes, d.entry, FileOptions());
      if (!read) {
        error = read.error();
        return nullptr;
      }
      return std::move(*read);
    }
    case AssetKind::Scene: return std::make_shared<SceneAsset>(d.entry, std::move(d.bytes), FileOptions());
    case AssetKind::Data: return DataAsset::Read(d.json, std::move(name), DataOptions(), error);
    case AssetKind::Material: {
      MaterialFile file;
      if (!FromJson(d.json, file, error, DataOptions())) return nullptr;
      return std::make_shared<Material>(std::move(name), file);
    }
    case AssetKind::ShaderWarmup: {
      ShaderWarmupFile file;
      if (!FromJson(d.json, file, error, DataOptions())) return nullptr;
      return std::make_shared<ShaderWarmup>(std::move(name), std::move(file.variants));
    }
    case AssetKind::Atlas: {
      // Moved out of `d` so that the lookup can give each texture on to Build while the atlas is
      // being read.
      auto textures = std::move(d.textures);
      // Finds a page of the atlas in three steps: already loaded, decoded along with the atlas, or
      // through Resolve, which may reach other bundles. A texture built here enters loaded_, so
      // asking for it again is answered by the first step and not by the moved-from entry.
      auto lookup = [&](const std::string& path, std::string& problem) -> std::shared_ptr<Texture2D> {
        if (auto it = loaded_.find(path); it != loaded_.end())
          return std::dynamic_pointer_cast<Texture2D>(it->second->main);
        for (auto& decodedTexture : textures)
          if (decodedTexture.entry == path) {
            auto built = Build(std::move(decodedTexture), problem);
            return built ? std::dynamic_pointer_cast<Texture2D>(built->main) : nullptr;
          }
        AssetValue value;
        static const AssetType kTexture = AssetType::Of<Texture2D>();
        if (problem = Resolve(path, kTexture, value); !problem.empty()) return nullptr;
        return std::dynamic_pointer_cast<Texture2D>(value.asset);
      };
      return SpriteAtlas::Read(d.json, d.entry, lookup, error);
    }
  }
  error = "unknown asset kind";
  return nullptr;
}

// This store goes first, and its answer is final: an entry that is here but fails to load is not
// looked for outside. `out.path` is set even on failure, so the reference keeps its text.
std::string AssetLibrary::Resolve(std::string_view path, const AssetType& type, AssetValue& out) {
  out.path = std::string(path);
  std::string error;
  if (store_ && store_->Contains(SplitSprite(path).first)) {
    out.asset = Load(path, type, error);
    return error;
  }
  if (outside_) {
    std::shared_ptr<Object> found;
    error = outside_(path, type, found);
    out.asset = std::move(found);
    return error;
  }
  return "asset " + Quote(path) + " is not in " + (store_ ? store_->label() : std::string("this unloaded bundle"));
}

ObjectFileOptions AssetLibrary::FileOptions() {
  ObjectFileOptions options;
  // Holds the library weakly: with a strong pointer, an asset that keeps its options would keep
  // alive the library that keeps the asset. The library must be owned by a shared_ptr, or lock()
  // gives null.
  options.resolveAsset = [weak = weak_from_this()](std::string_view path, const ValueType& type, AssetValue& out) {
    auto self = weak.lock();
    if (!self) return std::string("the bundle holding this file is unloaded");
    return self->Resolve(path, AssetType::ForField(type), out);
  };
  return options;
}

JsonReadOptions AssetLibrary::DataOptions() {
  JsonReadOptions options;
  options.resolveAsset = FileOptions().resolveAsset;
  // Unknown members are not ignored here, so a misspelt field shows up as an error.
  options.ignoreUnknownMembers = false;
  return options;
}

std::vector<std::shared_ptr<Object>> AssetLibrary::LoadAll(const AssetType& type, std::string& errors) {
  std::vector<std::shared_ptr<Object>> result;
  if (!store_) {
    errors = "the bundle is unloaded";
    return result;
  }
  for (const auto& entry : store_->Names()) {
    std::string error;
    // Loaded as any type, so that an asset of another type is passed over below and not reported
    // as an error.
    auto main = Load(entry, AssetType::Any(), error);
    if (!main) {
      errors += (errors.empty() ? "" : "; ") + error;
      continue;
    }
    if (type.Accepts(*main)) result.push_back(main);
    if (auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(main)) {
      for (const auto& s : atlas->sprites())
        if (type.Accepts(*s)) result.push_back(s);
    } else if (std::dynamic_pointer_cast<Texture2D>(main) && !type.isAny()) {
      // Any is left out above, so a load of everything lists a texture once, without its covering
      // sprite. at() relies on Load having filed the texture under its entry name.
      auto& loaded = *loaded_.at(entry);
      if (!loaded.sprite) loaded.sprite = Sprite::Covering(std::static_pointer_cast<Texture2D>(main));
      if (type.Accepts(*loaded.sprite)) result.push_back(loaded.sprite);
    }
  }
  return result;
}

// Lists only what exists: a covering sprite that nobody asked for is not made here. The order is
// that of the hash table.
std::vector<std::shared_ptr<Object>> AssetLibrary::LoadedObjects() const {
  std::vector<std::shared_ptr<Object>> objects;
  for (const auto& [entry, loaded] : loaded_) {
    objects.push_back(loaded->main);
    if (loaded->sprite) objects.push_back(loaded->sprite);
    if (auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(loaded->main))
      for (const auto& s : atlas->sprites()) objects.push_back(s);
  }
  return objects;
}

// Objects that callers still hold live on; only this library's references go. Clearing the store
// is what makes isClosed() true and later loads fail.
void AssetLibrary::Close() {
  names_.clear();
  loaded_.clear();
  store_.reset();
  outside_ = nullptr;
}

}  // namespace Stage
