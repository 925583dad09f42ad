/*
 * Prepares script files for the Lua host in two ways: zipped into one scrambled archive, or
 * scrambled one by one under "data/". Both collect the files sorted by name, make the output
 * folder and pass their bytes through the same scrambling writer. Progress is reported after a
 * write has succeeded.
 */
#include "apps/content/ScriptPack.h"

#include <algorithm>

#include "apps/content/ZipWriter.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/OutputFolder.h"
#include "stage/files/ReadFile.h"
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
    // The match is exact and case-sensitive, so "a.LUA" is passed over. A file named just ".lua"
    // has no extension by the rules of std::filesystem and is passed over too.
    const std::string suffix = it->path().extension().string();
    if (std::ranges::find(suffixes, suffix) == suffixes.end()) continue;
    out.push_back({it->path(), fs::relative(it->path(), source, error).generic_string()});
  }
  if (error) return source.string() + ": " + error.message();
  std::ranges::sort(out, {}, &ScriptFile::name);
  return {};
}

// Writes the bytes scrambled in the content-file format to `relative` below `out`.
std::string WriteScrambled(const fs::path& out, const fs::path& relative, std::vector<std::uint8_t> bytes) {
  if (auto error = Stage::Files::PrepareOutputInside(out, relative); !error.empty()) return error;
  // The bytes were taken by value, so they can be scrambled in place. The header is passed
  // separately and stays unscrambled.
  FileUtility::EncryptBytes(bytes);
  return Stage::Files::WriteAtomically(out / relative, {FileUtility::head, bytes});
}

// The output folder, made when missing.
std::string MakeOutputFolder(const fs::path& out) {
  std::error_code error;
  fs::create_directories(out, error);
  return error ? out.string() + ": cannot make the folder: " + error.message() : std::string{};
}

}  // namespace

ScriptPackResult PackScripts(const ScriptPackOptions& options) {
  ScriptPackResult result;
  std::vector<ScriptFile> files;
  if (result.error = Collect(options.source, {".lua", ".pb"}, files); !result.error.empty()) return result;
  // An archive without scripts is treated as an error, whereas ScrambleLooseScripts accepts a
  // folder without any and returns no entries.
  if (files.empty()) {
    result.error = options.source.string() + ": no .lua or .pb files to pack";
    return result;
  }
  std::vector<ZipEntry> entries;
  for (const ScriptFile& f : files) {
    auto bytes = Stage::Files::ReadWholeFile(f.file, result.error);
    // The read has already put its message into result.error.
    if (!bytes) return result;
    entries.push_back({.name = f.name, .bytes = std::move(*bytes)});
    // Names are gathered before anything is written, so after an error they do not show that the
    // archive exists.
    result.entries.push_back(f.name);
  }
  std::vector<std::uint8_t> archive;
  if (result.error = PackZip(entries, archive); !result.error.empty()) {
    result.error = (options.out / "main").string() + ": " + result.error;
    return result;
  }
  if (result.error = MakeOutputFolder(options.out); !result.error.empty()) return result;
  if (result.error = WriteScrambled(options.out, "main", std::move(archive)); !result.error.empty()) return result;
  if (options.progress) options.progress("main: " + std::to_string(entries.size()) + " script files");
  return result;
}

ScriptPackResult ScrambleLooseScripts(const ScriptPackOptions& options) {
  ScriptPackResult result;
  std::vector<ScriptFile> files;
  if (result.error = Collect(options.source, {".lua"}, files); !result.error.empty()) return result;
  if (result.error = MakeOutputFolder(options.out); !result.error.empty()) return result;
  // Each file is written before the next is read, so a failure partway leaves the earlier ones in
  // place, and entries names exactly those. For "app/main.lua", dropping the four characters of
  // the suffix gives "data/app/main".
  for (const ScriptFile& f : files) {
    // The loader asks for "data/" + the name as required: no suffix.
    const std::string name = "data/" + f.name.substr(0, f.name.size() - std::string_view(".lua").size());
    auto bytes = Stage::Files::ReadWholeFile(f.file, result.error);
    if (!bytes) return result;
    if (result.error = WriteScrambled(options.out, name, std::move(*bytes)); !result.error.empty()) return result;
    result.entries.push_back(name);
    if (options.progress) options.progress(name);
  }
  return result;
}

}  // namespace Content
