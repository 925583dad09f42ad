/*
 * Opens a zip archive from disk or memory, indexes its entries once and then serves whole entries
 * by name. Both open paths build the store first and then run Index, which must succeed before a
 * caller gets the store. Find turns a full path or a bare file name into the stored entry name,
 * and Read expects that stored name. After opening, the index no longer changes, while reads share
 * one archive handle and take turns through a mutex.
 */
#include "stage/assets/ZipStore.h"

#include <zip.h>

#include <algorithm>

#include "stage/assets/AssetKinds.h"

namespace Stage {

namespace {
// The text belongs to the error object, so it is copied into a string before the object is
// released.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}
}  // namespace

// The label is built from the member name_, not the moved-from parameter; this works because name_
// is declared, and so initialized, before label_.
ZipStore::ZipStore(zip* archive, std::vector<std::uint8_t> memory, std::string name)
    : archive_(archive), memory_(std::move(memory)), name_(std::move(name)), label_("bundle \"" + name_ + "\"") {}

// Discarding closes the archive without writing anything back. It runs in the destructor body,
// before the members are destroyed, so an archive opened from memory still has its bytes while it
// closes.
ZipStore::~ZipStore() {
  if (archive_) zip_discard(archive_);
}

Result<std::shared_ptr<ZipStore>> ZipStore::Open(const std::filesystem::path& file, const ArchiveLimits& limits) {
  const std::string name = file.filename().string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    return Failure{"bundle file \"" + file.string() + "\" does not exist"};
  if (std::filesystem::file_size(file, ec) == 0)
    return Failure{"bundle \"" + file.string() + "\" is empty (0 bytes), not a zip archive"};
  int code = 0;
  zip* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive)
    return Failure{"bundle \"" + file.string() + "\" does not open as a zip archive: " + ZipErrorText(code) +
                   " (damaged or cut short?)"};
  // From here the store owns the archive, so a refused index closes it through the destructor.
  std::shared_ptr<ZipStore> store(new ZipStore(archive, {}, name));
  if (auto indexed = store->Index(limits); !indexed) return indexed.failure();
  return store;
}

Result<std::shared_ptr<ZipStore>> ZipStore::OpenMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                       const ArchiveLimits& limits) {
  if (bytes.empty()) return Failure{"bundle \"" + name + "\" is empty (0 bytes), not a zip archive"};
  zip_error_t zipError;
  zip_error_init(&zipError);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
  if (!source) {
    Failure failure{"bundle \"" + name + "\": " + zip_error_strerror(&zipError)};
    zip_error_fini(&zipError);
    return failure;
  }
  zip* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
  if (!archive) {
    Failure failure{"bundle \"" + name + "\" does not open as a zip archive: " + zip_error_strerror(&zipError) +
                    " (damaged or cut short?)"};
    // The archive takes over the source only when opening succeeds; on failure it is still ours to
    // free. The message was copied into the failure above, before the error object is released.
    zip_source_free(source);
    zip_error_fini(&zipError);
    return failure;
  }
  zip_error_fini(&zipError);
  // The vector's buffer moves with it, so the source keeps pointing at live bytes.
  std::shared_ptr<ZipStore> store(new ZipStore(archive, std::move(bytes), std::move(name)));
  if (auto indexed = store->Index(limits); !indexed) return indexed.failure();
  return store;
}

Result<void> ZipStore::Index(const ArchiveLimits& limits) {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) return Failure{label_ + ": the entry list does not read"};
  entries_.reserve(static_cast<std::size_t>(count));
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return Failure{label_ + ": entry " + std::to_string(i) + " does not read"};
    std::string name = st.name;
    if (!name.empty() && name.back() == '/') continue;  // a folder entry
    if (auto problem = CheckAssetName(name); !problem.empty())
      return Failure{label_ + ": refused entry name " + problem};
    if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
      return Failure{label_ + ": entry \"" + name + "\" has no size"};
    // Reads stop at the listed size (a longer stream is damage), so the list bounds memory.
    if (auto problem = limits.Check(name, st.comp_size, st.size, total); !problem.empty())
      return Failure{label_ + ": " + problem};
    // The running total is passed to the limit check before this entry is added, so each check
    // sees the sum of the entries accepted so far plus the new sizes.
    total += st.size;
    if (byName_.contains(name)) return Failure{label_ + ": entry \"" + name + "\" is listed twice"};
    const std::size_t at = entries_.size();
    entries_.push_back(Entry{name, static_cast<std::uint64_t>(i), st.size});
    byName_.emplace(name, at);
    auto [it, added] = byFileName_.emplace(std::string(FileNameOf(name)), at);
    // The file name stays in the map but no longer points to one entry. With "a/x.png" and
    // "b/x.png", the first stores its position under "x.png" and the second turns that into
    // kAmbiguous; a third leaves it so.
    if (!added) it->second = kAmbiguous;
  }
  return {};
}

// An empty result means failure, with the reason in error.
std::string ZipStore::Find(std::string_view name, std::string& error) const {
  if (auto problem = CheckAssetName(name); !problem.empty()) {
    error = "bad asset name: " + problem;
    return {};
  }
  // An exact path wins before file names are considered, so a root entry "x.png" is found even
  // when "a/x.png" makes that file name ambiguous.
  if (auto it = byName_.find(name); it != byName_.end()) return entries_[it->second].name;
  // The short form applies to names without a slash; a wrong folder is an error, not a search
  // elsewhere.
  if (name.find('/') == std::string_view::npos) {
    if (auto it = byFileName_.find(name); it != byFileName_.end()) {
      if (it->second != kAmbiguous) return entries_[it->second].name;
      std::string holders;
      for (const auto& e : entries_)
        if (FileNameOf(e.name) == name) holders += (holders.empty() ? "" : ", ") + e.name;
      error = "asset name \"" + std::string(name) + "\" is ambiguous in " + label_ + ": " + holders;
      return {};
    }
  }
  error = "asset \"" + std::string(name) + "\" is not in " + label_;
  return {};
}

// Follows the same rules as Find, so a unique bare file name counts as contained and an ambiguous
// one does not.
bool ZipStore::Contains(std::string_view name) const {
  std::string ignored;
  return !Find(name, ignored).empty();
}

std::vector<std::string> ZipStore::Names() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& e : entries_) names.push_back(e.name);
  return names;
}

bool ZipStore::Read(std::string_view entryName, std::string& bytes, std::string& error, ProgressSpan progress) const {
  auto it = byName_.find(entryName);
  if (it == byName_.end()) return error = "asset \"" + std::string(entryName) + "\" is not in " + label_, false;
  const Entry& entry = entries_[it->second];
  // Held until return, because the open entry, its reads and the archive's error text all use the
  // shared handle.
  std::lock_guard lock(readMutex_);
  zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
  if (!file) {
    error = label_ + ": entry \"" + entry.name + "\" does not open: " + zip_strerror(archive_);
    return false;
  }
  bytes.resize(static_cast<std::size_t>(entry.size));
  constexpr std::size_t kChunk = 256 * 1024;
  std::size_t done = 0;
  bool ok = true;
  // A read may return less than asked, so the position advances by what arrived. If the chunks
  // fill, a 600 KiB entry takes reads of 256, 256 and 88 KiB, with progress near 0.43, 0.85 and 1.
  // An empty entry skips the loop.
  while (done < bytes.size()) {
    const std::size_t want = std::min(kChunk, bytes.size() - done);
    const zip_int64_t got = zip_fread(file, bytes.data() + done, want);
    if (got < 0) {
      error = label_ + ": entry \"" + entry.name + "\" is damaged: " + zip_error_strerror(zip_file_get_error(file));
      ok = false;
      break;
    }
    if (got == 0) {
      error = label_ + ": entry \"" + entry.name + "\" is cut short";
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(got);
    progress.Set(static_cast<float>(done) / static_cast<float>(bytes.size()));
  }
  if (ok) {
    // Reading past the end makes the library check the entry's CRC.
    char probe = 0;
    // Zero is the clean end. A negative result is a failed check, and a byte here means the data
    // runs past its listed size.
    if (zip_fread(file, &probe, 1) != 0) {
      error = label_ + ": entry \"" + entry.name + "\" is damaged: " + zip_error_strerror(zip_file_get_error(file));
      ok = false;
    }
  }
  zip_fclose(file);
  // A failed read hands back no partial contents.
  if (!ok) bytes.clear();
  if (ok) progress.Set(1.0f);
  return ok;
}

}  // namespace Stage
