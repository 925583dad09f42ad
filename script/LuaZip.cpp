/*
 * Unpacks the whole script archive into a map from entry name to bytes, then serves each entry by
 * moving it out. LoadMain and SetZip find and unscramble the file, and ReadArchive fills the map
 * through libzip under the size limits. Load and LoadPBytes turn a requested name into an entry
 * name and go through Take, so a second request for the same entry finds nothing until the archive
 * is read again.
 */
#include "script/LuaZip.h"

#include <zip.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "storage/files/FileUtility.h"

namespace scriptExt {
namespace {

using Framework::Utility::FileUtility;

// Discarding closes the archive without writing changes, and frees the source it owns.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

}  // namespace

Stage::Result<void> LuaZip::LoadMain() { return SetZip(LuaMainZipFile); }

Stage::Result<void> LuaZip::SetZip(std::string_view zipName) {
  CloseZip();
  if (zipName.empty()) return {};

  const auto path = FileUtility::GetFileRealPath(zipName, true);
  if (!path) return Stage::Failure{"script archive \"" + std::string(zipName) + "\": no path"};
  std::vector<std::uint8_t> bytes;
  try {
    // Unwrapped into memory: the reader below works on a buffer of its own.
    auto stream = FileUtility::DecryptFile(*path);
    bytes = std::move(*stream).TakeBytes();
  } catch (const std::exception& e) {
    return Stage::Failure{"script archive \"" + std::string(zipName) + "\" cannot be opened: " + e.what()};
  }

  return ReadArchive(std::move(bytes), *path);
}

Stage::Result<void> LuaZip::ReadArchive(std::vector<std::uint8_t> bytes, std::string_view origin) {
  CloseZip();
  const std::string where(origin);
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership of the buffer with `bytes`, so it must outlive the archive; as a
  // parameter it does, since the local `archive` is destroyed first.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Stage::Failure{"script archive " + where + ": " + text};
  }
  Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    // A successful open takes over the source; after a failed one it is still the caller's to
    // free.
    zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return Stage::Failure{"script archive " + where + " is not a zip archive: " + text};
  }
  zip_error_fini(&error);

  std::string failure;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  std::vector<std::uint8_t> chunk(BuffSize);
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count && failure.empty(); ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
    if (!raw) {
      failure = "entry " + std::to_string(i) + " has no name";
      break;
    }
    const std::string name = raw;
    if (name.empty() || name.back() == '/') continue;  // folders
    zip_stat_t st;
    zip_stat_init(&st);
    // Both sizes must be marked valid, because the limits are checked on them before any byte is
    // unpacked.
    if (zip_stat_index(archive.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        !(st.valid & ZIP_STAT_COMP_SIZE)) {
      failure = "entry " + name + " lists no size";
      break;
    }
    // Check gets the listed total of the earlier entries: after files of 100 and 200 bytes, the
    // third is checked with total 300. A non-empty answer refuses the archive.
    if (auto problem = limits.Check(name, st.comp_size, st.size, total); !problem.empty()) {
      failure = problem;
      break;
    }
    total += st.size;
    Entry entry(zip_fopen_index(archive.get(), index, 0));
    if (!entry) {
      failure = "entry " + name + ": " + zip_strerror(archive.get());
      break;
    }
    std::vector<std::uint8_t> body;
    body.reserve(static_cast<std::size_t>(st.size));
    // Reads at most BuffSize bytes a turn, so an entry of 5000 bytes takes at least two reads; 0
    // marks its end and a negative count an error.
    for (;;) {
      const zip_int64_t got = zip_fread(entry.get(), chunk.data(), chunk.size());
      if (got < 0) {
        failure = "entry " + name + ": " + zip_file_strerror(entry.get());
        break;
      }
      if (got == 0) break;
      // The listed size was checked against the limits; the data may not outgrow it.
      if (body.size() + static_cast<std::size_t>(got) > st.size) {
        failure = "entry " + name + " unpacks to more than the " + std::to_string(st.size) + " bytes it lists";
        break;
      }
      body.insert(body.end(), chunk.begin(), chunk.begin() + got);
    }
    // A repeated name replaces the earlier entry, so the last one in the archive wins.
    if (failure.empty()) m_zipMemoryDic.insert_or_assign(name, std::move(body));
  }
  if (!failure.empty()) {
    // Entries stored before the failure are dropped too: the archive loads whole or not at all.
    CloseZip();
    return Stage::Failure{"script archive " + where + ": " + failure};
  }
  return {};
}

void LuaZip::CloseZip() { m_zipMemoryDic.clear(); }

std::optional<std::vector<std::uint8_t>> LuaZip::Take(const std::string& entryName) {
  const auto it = m_zipMemoryDic.find(entryName);
  if (it == m_zipMemoryDic.end()) return std::nullopt;
  std::vector<std::uint8_t> bytes = std::move(it->second);
  m_zipMemoryDic.erase(it);
  return bytes;
}

std::optional<std::string> LuaZip::Load(std::string& filePath) {
  // "app.main" and "app/main" both ask for "app/main.lua"; the slashes stay in `filePath` even
  // when the entry is missing.
  std::ranges::replace(filePath, '.', '/');
  auto bytes = Take(filePath + ".lua");
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::uint8_t>> LuaZip::LoadPBytes(std::string& filePath) {
  // "shop" asks for "pb/shop.pb"; dots in the name are kept, unlike in Load.
  return Take("pb/" + filePath + ".pb");
}

}  // namespace scriptExt
