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

#include "stage/assets/AssetStore.h"

struct zip;

namespace Stage {

class ZipStore final : public AssetStore {
 public:
  // Entries larger than this are refused (a damaged or hostile size field).
  static constexpr std::uint64_t kMaxEntryBytes = 1ull << 30;

  ~ZipStore() override;
  ZipStore(const ZipStore&) = delete;
  ZipStore& operator=(const ZipStore&) = delete;

  // Null with `error` set when the file is missing, not a zip, damaged or cut short, or lists
  // an entry name that is refused.
  [[nodiscard]] static std::shared_ptr<ZipStore> Open(const std::filesystem::path& file, std::string& error);
  [[nodiscard]] static std::shared_ptr<ZipStore> OpenMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                            std::string& error);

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
  bool Index(std::string& error);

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
