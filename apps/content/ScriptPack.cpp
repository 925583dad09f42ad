#include "apps/content/ScriptPack.h"

#include <algorithm>
#include <exception>
#include <fstream>

#include "apps/content/ZipWriter.h"
#include "storage/files/FileUtility.h"

namespace Content {
namespace {

namespace fs = std::filesystem;
using Framework::Utility::FileUtility;

struct ScriptFile {
  fs::path file;
  std::string name;  // below the source folder, with "/"
};

// The files under `source` with one of `suffixes`, by name, so archives come out the same.
std::string Collect(const fs::path& source, std::initializer_list<std::string_view> suffixes,
                    std::vector<ScriptFile>& out) {
  std::error_code error;
  if (!fs::is_directory(source, error)) return source.string() + ": not a folder";
  fs::recursive_directory_iterator it(source, error), end;
  for (; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::string suffix = it->path().extension().string();
    if (std::ranges::find(suffixes, suffix) == suffixes.end()) continue;
    out.push_back({it->path(), fs::relative(it->path(), source, error).generic_string()});
  }
  if (error) return source.string() + ": " + error.message();
  std::ranges::sort(out, {}, &ScriptFile::name);
  return {};
}

std::vector<std::uint8_t> ReadFile(const fs::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::error_code sizeError;
  const auto size = fs::file_size(file, sizeError);
  std::vector<std::uint8_t> bytes(sizeError ? 0 : size);
  if (!in || sizeError || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    error = file.string() + ": cannot read";
  return bytes;
}

}  // namespace

ScriptPackResult PackScripts(const ScriptPackOptions& options) {
  ScriptPackResult result;
  std::vector<ScriptFile> files;
  if (result.error = Collect(options.source, {".lua", ".pb"}, files); !result.error.empty()) return result;
  if (files.empty()) {
    result.error = options.source.string() + ": no .lua or .pb files to pack";
    return result;
  }
  std::vector<ZipEntry> entries;
  for (const ScriptFile& f : files) {
    ZipEntry entry{.name = f.name, .bytes = ReadFile(f.file, result.error)};
    if (!result.error.empty()) return result;
    entries.push_back(std::move(entry));
    result.entries.push_back(f.name);
  }
  std::error_code error;
  fs::create_directories(options.out, error);
  const fs::path archive = options.out / "main";
  const fs::path plain = options.out / "main.zip.tmp";
  if (result.error = WriteZip(plain, entries); !result.error.empty()) return result;
  try {
    FileUtility::EncryptFile(plain.string(), archive.string());
  } catch (const std::exception& e) {
    result.error = archive.string() + ": " + e.what();
  }
  fs::remove(plain, error);
  if (result.error.empty() && options.progress)
    options.progress("main: " + std::to_string(entries.size()) + " script files");
  return result;
}

ScriptPackResult ScrambleLooseScripts(const ScriptPackOptions& options) {
  ScriptPackResult result;
  std::vector<ScriptFile> files;
  if (result.error = Collect(options.source, {".lua"}, files); !result.error.empty()) return result;
  for (const ScriptFile& f : files) {
    // The loader asks for "data/" + the name as required: no suffix.
    const std::string name = "data/" + f.name.substr(0, f.name.size() - std::string_view(".lua").size());
    const fs::path target = options.out / name;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    try {
      FileUtility::EncryptFile(f.file.string(), target.string());
    } catch (const std::exception& e) {
      result.error = target.string() + ": " + e.what();
      return result;
    }
    result.entries.push_back(name);
    if (options.progress) options.progress(name);
  }
  return result;
}

}  // namespace Content
