/*
 * Builds a deflated zip in memory with libzip and copies the finished bytes out. The sources only
 * refer to the entries' bytes, which are read when the archive is closed, so the entries must stay
 * alive and unchanged until then. The entries share one fixed date, so the time of a build does
 * not show in the archive.
 */
#include "apps/content/ZipWriter.h"

#include <zip.h>

#include <memory>

namespace Content {
namespace {
// 1 January 2000, 00:00, in the archive's own date form.
constexpr std::uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;
constexpr std::uint16_t kDosTime = 0;

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The text is copied before the error is finished, since the message may live in memory that the
// error owns.
std::string ErrorText(zip_error_t* error) {
  std::string text = zip_error_strerror(error);
  zip_error_fini(error);
  return text;
}

}  // namespace

std::string PackZip(const std::vector<ZipEntry>& entries, std::vector<std::uint8_t>& out) {
  // Built in memory: the caller writes the bytes with the one atomic file write.
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) return "cannot start an archive: " + ErrorText(&error);
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) return "cannot start an archive: " + ErrorText(&error);
  zip_source_keep(buffer.get());  // the archive's close would free it; its bytes are wanted after
  auto fail = [&](const std::string& what) {
    // The message has to be taken first, because discarding frees the archive that holds it.
    std::string text = what + ": " + zip_strerror(archive);
    zip_discard(archive);
    return text;
  };
  for (const auto& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (!source) return fail("cannot add " + entry.name);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // After a failed add the source still belongs to this function. After a successful one the
      // archive owns it, and freeing it here would free it twice.
      zip_source_free(source);
      return fail("cannot add " + entry.name);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) != 0 ||
        zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6) != 0)
      return fail("cannot set up " + entry.name);
  }
  if (zip_close(archive) != 0) return fail("cannot finish the archive");

  zip_source_t* bytes = buffer.get();
  zip_stat_t info;
  zip_stat_init(&info);
  if (zip_source_stat(bytes, &info) != 0 || !(info.valid & ZIP_STAT_SIZE) || zip_source_open(bytes) != 0)
    return "cannot read the archive back from memory";
  out.assign(static_cast<std::size_t>(info.size), 0);
  const zip_int64_t read = zip_source_read(bytes, out.data(), out.size());
  zip_source_close(bytes);
  if (read < 0 || static_cast<std::size_t>(read) != out.size()) return "cannot read the archive back from memory";
  return {};
}

}  // namespace Content
