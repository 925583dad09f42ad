#include "apps/content/ZipWriter.h"

#include <zip.h>

#include <memory>

namespace Content {
namespace {
// 1 January 2000, 00:00, in the archive's own date form.
constexpr std::uint16_t kDosDate = (20 << 9) | (1 << 5) | 1;
constexpr std::uint16_t kDosTime = 0;
}  // namespace

std::string WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries) {
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  int code = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = file.string() + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
  }
  auto fail = [&](const std::string& what) {
    std::string text = file.string() + ": " + what + ": " + zip_strerror(archive);
    zip_discard(archive);
    std::filesystem::remove(file, ignored);
    return text;
  };
  for (const auto& entry : entries) {
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (!source) return fail("cannot add " + entry.name);
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return fail("cannot add " + entry.name);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) != 0 ||
        zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6) != 0)
      return fail("cannot set up " + entry.name);
  }
  if (zip_close(archive) != 0) return fail("cannot write the archive");
  return {};
}

}  // namespace Content
