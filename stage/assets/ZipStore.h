#pragma once
// A zip archive opened for reading: its entry list is checked once at open (no names that
// leave the tree, no duplicates), entries are read whole and their checksums verified.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/assets/ArchiveLimits.h"
#include "stage/assets/AssetStore.h"
#include "stage/object/Result.h"

struct zip;

namespace Stage {

class ZipStore final : public AssetStore {
 public:
  ~ZipStore() override;
  ZipStore(const ZipStore&) = delete;
  ZipStore& operator=(const ZipStore&) = delete;

  // Fails when the file is missing, not a zip, damaged or cut short, lists an entry name that
  // is refused, or would unpack beyond `limits`.
  [[nodiscard]] static Result<std::shared_ptr<ZipStore>> Open(const std::filesystem::path& file,
                                                              const ArchiveLimits& limits = {});
  [[nodiscard]] static Result<std::shared_ptr<ZipStore>> OpenMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                                    const ArchiveLimits& limits = {});

  [[nodiscard]] const std::string& label() const override { return label_; }
  [[nodiscard]] const std::string& archiveName() const { return name_; }
  [[nodiscard]] std::string Find(std::string_view name, std::string& error) const override;
  [[nodiscard]] bool Contains(std::string_view name) const override;
  [[nodiscard]] std::vector<std::string> Names() const override;
  bool Read(std::string_view entry, std::string& bytes, std::string& error, ProgressSpan progress = {}) const override;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct Entry {
    std::string name;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
  };
  static constexpr std::size_t kAmbiguous = static_cast<std::size_t>(-1);

  ZipStore(zip* archive, std::vector<std::uint8_t> memory, std::string name);
  [[nodiscard]] Result<void> Index(const ArchiveLimits& limits);

  zip* archive_;
  std::vector<std::uint8_t> memory_;  // the archive itself when opened from memory
  std::string name_;
  std::string label_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> byName_;
  std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> byFileName_;
  mutable std::mutex readMutex_;  // one archive handle reads one entry at a time
};

}  // namespace Stage
