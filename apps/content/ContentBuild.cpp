/*
 * Turns a source folder and its recipe into a finished output tree. Files are listed, joined by
 * generated sounds, and claimed by at most one bundle or by the loose set; bundles are then zipped
 * into a staging folder while the manifest collects their sizes, checksums and assets. Once the
 * manifest is staged too, the results are renamed into OUT and the old outputs set aside. Two
 * scope guards carry the cleanup: one deletes the staging folder, the other undoes the renames
 * unless they were committed, so a failing step just returns.
 */
#include "apps/content/ContentBuild.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "apps/content/Glob.h"
#include "apps/content/Recipe.h"
#include "apps/content/SoundSet.h"
#include "apps/content/ZipWriter.h"
#include "apps/support/Utf8.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/FileKind.h"
#include "stage/files/OutputFolder.h"
#include "stage/files/ReadFile.h"
#include "storage/files/FuncUtility.h"

namespace Content {
namespace fs = std::filesystem;

namespace {

// Beside OUT while a build runs: the new output, and the old one while it is being replaced.
constexpr std::string_view kStagingMarker = "building";
constexpr std::string_view kReplacedMarker = "replaced";

// Whether `inner` is `outer` or lies below it (both resolved).
bool IsWithin(const fs::path& inner, const fs::path& outer) {
  // Compares whole path components, not characters: "/a/b/c" lies within "/a/b", but "/a/bc" does
  // not, since "bc" differs from "b". Equal paths count as within.
  auto o = outer.begin();
  auto i = inner.begin();
  for (; o != outer.end(); ++o, ++i) {
    if (o->empty() && std::next(o) == outer.end()) break;  // a trailing "/"
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// The new output is built in a folder beside OUT, removed with what it holds unless the build
// got as far as moving it in.
class StagingFolder {
 public:
  explicit StagingFolder(fs::path path) : path_(std::move(path)) {}
  // Errors are dropped because a destructor has no way to report them. After a successful build
  // this removes what the moves left behind.
  ~StagingFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;
  [[nodiscard]] const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Moves the staged outputs into OUT one rename at a time, the old ones aside first; when a
// move fails, every move made is undone, so OUT is as it was.
class Swap {
 public:
  explicit Swap(fs::path aside) : aside_(std::move(aside)) {}
  // Without a commit the moves are undone first, and the aside folder is deleted only if that
  // fully worked. After a commit it holds just the replaced outputs, which can go.
  ~Swap() {
    // Should an undo fail, the old outputs stay aside rather than be lost.
    if (!done_ && !Undo()) return;
    std::error_code ignored;
    fs::remove_all(aside_, ignored);
  }
  Swap(const Swap&) = delete;
  Swap& operator=(const Swap&) = delete;

  [[nodiscard]] std::string Prepare() {
    // mkdir rather than create_directories, because it fails when the folder already exists, so
    // the set-aside outputs start in an empty folder.
    if (::mkdir(aside_.c_str(), 0777) != 0)
      return aside_.string() + ": cannot make a folder for the old build: " + std::strerror(errno);
    return {};
  }
  [[nodiscard]] std::string Replace(const fs::path& fresh, const fs::path& target) {
    if (Stage::Files::KindOf(target) != Stage::Files::FileKind::Missing) {
      // The number of moves so far serves as a unique name, since each successful move raises it.
      // If the first target existed, it goes to "0" and the next existing one to "2", as the move
      // of the new output counted too.
      const fs::path old = aside_ / std::to_string(moves_.size());
      if (auto error = Move(target, old); !error.empty()) return error;
    }
    return Move(fresh, target);
  }
  void Commit() { done_ = true; }

 private:
  std::string Move(const fs::path& from, const fs::path& to) {
    // rename cannot cross file systems, which is why the staged and set-aside folders lie beside
    // OUT and not in a general temporary folder.
    if (::rename(from.c_str(), to.c_str()) != 0)
      return to.string() + ": cannot move the new build into place: " + std::strerror(errno);
    // Recorded only after the rename succeeded, so Undo never tries to reverse a move that did not
    // happen.
    moves_.push_back({from, to});
    return {};
  }
  bool Undo() {
    bool undone = true;
    // Newest first: the new output must leave the target path before the old one can return to it.
    // The rename stands before "&& undone" so that one failure does not stop the remaining ones
    // from being tried.
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it)
      undone = ::rename(it->second.c_str(), it->first.c_str()) == 0 && undone;
    return undone;
  }
  fs::path aside_;
  std::vector<std::pair<fs::path, fs::path>> moves_;
  bool done_ = false;
};

// Every file below the folder as a "/"-separated relative path, in byte order of the paths.
std::string ListFiles(const fs::path& root, std::vector<std::string>& files) {
  std::error_code error;
  // By default the iterator does not descend into linked folders, so a link cannot lead the
  // listing round in a circle.
  fs::recursive_directory_iterator it(root, error), end;
  for (; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    // This follows links, so a link to a regular file is listed. An entry whose kind cannot be
    // read is skipped, which is why its error is kept apart from the one that ends the loop.
    if (!it->is_regular_file(kindError)) continue;
    // Lexically: a linked file is listed under its own name, not where its link leads.
    const std::string name = it->path().lexically_relative(root).generic_string();
    if (!Tools::IsUtf8(name)) return (root / Tools::Printable(name)).string() + ": the file name is not UTF-8";
    files.push_back(name);
  }
  if (error) return root.string() + ": cannot list the folder: " + error.message();
  // Directory order differs between systems; sorting makes bundle contents repeatable, and
  // BuildContent's binary search relies on it.
  std::sort(files.begin(), files.end());
  return {};
}

// Writes `relative` below the staging folder.
std::string WriteStaged(const fs::path& staging, const std::string& relative, std::span<const std::uint8_t> bytes) {
  if (auto error = Stage::Files::MakeFoldersInside(staging, fs::path(relative).parent_path()); !error.empty())
    return error;
  return Stage::Files::WriteAtomically(staging / relative, bytes);
}

// "Assets/Res/a.png" gives "Assets/Res"; a file at the top of the content folder gives an empty
// string.
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}
std::string FileNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CrcText(std::span<const std::uint8_t> bytes) {
  const auto crc = crc32_z(crc32_z(0, nullptr, 0), bytes.data(), bytes.size());
  // Eight digits and the terminating zero. The zero padding keeps the width fixed: a CRC of 0x1a2b
  // becomes "00001a2b".
  char text[9];
  std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc));
  return text;
}

BuildResult BuildContent(const BuildOptions& options) {
  BuildResult result;
  auto progress = [&](const std::string& line) {
    if (options.progress) options.progress(line);
  };
  // Returns a copy of the result, whose manifest may be partly filled by then, so a caller must
  // look at error first.
  auto fail = [&](std::string error) {
    result.error = std::move(error);
    return result;
  };
  if (Stage::Files::KindBehindLinks(options.source) != Stage::Files::FileKind::Folder)
    return fail(options.source.string() + ": not a folder");
  const auto outKind = Stage::Files::KindBehindLinks(options.out);
  if (outKind != Stage::Files::FileKind::Folder && outKind != Stage::Files::FileKind::Missing)
    return fail(options.out.string() + ": is " + std::string(Stage::Files::Describe(outKind)) + ", not a folder");
  // Links resolved: the build replaces parts of OUT, which must not hold the source, nor lie in it.
  std::error_code resolveError;
  const auto source = fs::canonical(options.source, resolveError);
  // OUT may not exist yet, and weakly_canonical accepts a missing tail where canonical would fail.
  auto out = fs::weakly_canonical(fs::absolute(options.out), resolveError);
  if (resolveError) return fail(options.out.string() + ": " + resolveError.message());
  if (out.filename().empty()) out = out.parent_path();  // "OUT/": the build folder goes beside OUT, not in it
  if (IsWithin(out, source))
    return fail(options.out.string() + ": the output folder must lie outside the content folder " +
                options.source.string());
  if (IsWithin(source, out))
    return fail(options.source.string() + ": the content folder lies inside the output folder " + options.out.string() +
                ", which the build replaces");
  Recipe recipe;
  if (auto error = ReadRecipe(options.source / kRecipeFileName, recipe); !error.empty()) return fail(error);

  // Files per bundle; a file belongs to at most one bundle, or is loose.
  std::vector<std::string> files;
  if (auto error = ListFiles(options.source, files); !error.empty()) return fail(error);
  // Generated sounds join the listing as files of their folder.
  std::map<std::string, std::vector<std::uint8_t>> generated;
  if (!recipe.sounds.empty()) {
    std::string error;
    // MakeSoundSet returns an empty list on failure, so the loop then does nothing and the error
    // is reported after it.
    for (auto& sound : MakeSoundSet(error)) {
      std::string file = recipe.sounds + "/" + sound.name;
      // The search needs files to be sorted, so the generated names are appended only after this
      // loop.
      if (std::binary_search(files.begin(), files.end(), file))
        return fail(file + " is a file and also a generated sound");
      generated.emplace(std::move(file), std::move(sound.bytes));
    }
    if (!error.empty()) return fail("generated sounds: " + error);
    for (const auto& [file, bytes] : generated) files.push_back(file);
    std::sort(files.begin(), files.end());
  }
  // Maps each claimed path to its bundle's name, or to "(loose)". Loose patterns claim first, so a
  // bundle that matches the same file afterwards is the one that meets the conflict.
  std::map<std::string, std::string> owner;
  std::vector<std::string> looseFiles;
  for (const auto& file : files) {
    // Compares the whole path, so only the recipe at the top is left out, even under a "**"
    // pattern. A recipe.json in a subfolder is treated as ordinary content.
    if (file == kRecipeFileName) continue;
    if (std::any_of(recipe.loose.begin(), recipe.loose.end(), [&](const auto& p) { return GlobMatch(p, file); })) {
      owner.emplace(file, "(loose)");
      looseFiles.push_back(file);
    }
  }
  std::vector<std::vector<std::string>> contents(recipe.bundles.size());
  for (std::size_t b = 0; b < recipe.bundles.size(); ++b) {
    // Started afresh for each bundle: "a/x.png" and "b/x.png" clash within one bundle, but may go
    // into two different ones.
    std::set<std::string> fileNames;
    for (const auto& file : files) {
      if (file == kRecipeFileName) continue;
      const auto& patterns = recipe.bundles[b].files;
      if (std::none_of(patterns.begin(), patterns.end(), [&](const auto& p) { return GlobMatch(p, file); })) continue;
      // emplace does not overwrite an existing claim, so on a conflict the iterator still points
      // to the first owner, which the message then names.
      if (auto [it, fresh] = owner.emplace(file, recipe.bundles[b].name); !fresh) {
        return fail(it->second == "(loose)"
                        ? file + " is loose and also matched by bundle \"" + recipe.bundles[b].name + "\""
                        : file + " is matched by bundles \"" + it->second + "\" and \"" + recipe.bundles[b].name +
                              "\"");
      }
      if (!fileNames.insert(FileNameOf(file)).second)
        return fail("bundle \"" + recipe.bundles[b].name + "\" would hold two entries named \"" + FileNameOf(file) +
                    "\" (entries are named by file name)");
      contents[b].push_back(file);
    }
    if (contents[b].empty()) return fail("bundle \"" + recipe.bundles[b].name + "\" matches no files");
  }
  // Loose files land among whatever else OUT holds: nothing on their way may lead out of it.
  for (const auto& file : looseFiles) {
    if (auto error = Stage::Files::CheckOutputInside(out, file); !error.empty()) return fail(error);
  }

  hoard::Versions& manifest = result.manifest;
  manifest.ver = recipe.version;
  manifest.activeVariants = recipe.variants;
  // The set removes duplicates and sorts the names, so each folder gets one stable index in the
  // manifest. Folders that hold only loose files or the recipe do not appear.
  std::set<std::string> folders;
  for (const auto& list : contents)
    for (const auto& file : list) folders.insert(FolderOf(file));
  manifest.dirs.assign(folders.begin(), folders.end());
  // Filled before any bundle is packed, because a bundle may depend on one that the recipe lists
  // later.
  std::map<std::string, std::int32_t> bundleIndex;
  for (std::size_t b = 0; b < recipe.bundles.size(); ++b)
    bundleIndex[recipe.bundles[b].name] = static_cast<std::int32_t>(b);

  // create_directories returns false both when the folder already exists and when it fails; the
  // error code tells which.
  if (std::error_code error; !fs::create_directories(out, error) && error)
    return fail(options.out.string() + ": cannot make the folder: " + error.message());
  for (const auto marker : {kStagingMarker, kReplacedMarker})
    Stage::Files::RemoveStaleTemporaries(out.parent_path(), marker);
  const StagingFolder staging(Stage::Files::TemporaryBeside(out, kStagingMarker));
  if (::mkdir(staging.path().c_str(), 0777) != 0)
    return fail(staging.path().string() + ": cannot make the build folder: " + std::strerror(errno));
  // The server and app folders are built whole, so nothing stale survives between builds.
  const fs::path server = "server";
  const fs::path shipped = "Bundles";
  // Every file counts once, even when its bundle is written to both folders, so the step count
  // ends exactly at the total.
  std::size_t totalFiles = looseFiles.size();
  for (const auto& list : contents) totalFiles += list.size();
  std::size_t filesDone = 0;
  auto step = [&] {
    if (options.step) options.step(++filesDone, totalFiles);
  };
  for (std::size_t b = 0; b < recipe.bundles.size(); ++b) {
    const auto& bundleRecipe = recipe.bundles[b];
    progress("[" + std::to_string(b + 1) + "/" + std::to_string(recipe.bundles.size()) + "] " + bundleRecipe.name +
             " (" + std::to_string(contents[b].size()) + " files)");
    std::vector<ZipEntry> entries;
    for (const auto& file : contents[b]) {
      if (auto made = generated.find(file); made != generated.end()) {
        entries.push_back({FileNameOf(file), made->second});
      } else {
        std::string error;
        auto bytes = Stage::Files::ReadWholeFile(options.source / file, error);
        if (!bytes) return fail(error);
        entries.push_back({FileNameOf(file), std::move(*bytes)});
      }
      // The folder is always found, because dirs was built from these same files. With dirs "a"
      // and "b", the file "b/x.png" gets index 1.
      const auto dir = std::find(manifest.dirs.begin(), manifest.dirs.end(), FolderOf(file)) - manifest.dirs.begin();
      manifest.AddAsset(FileNameOf(file), static_cast<std::int32_t>(b), static_cast<std::int32_t>(dir));
      step();
    }
    std::vector<std::uint8_t> bytes;
    if (auto error = PackZip(entries, bytes); !error.empty())
      return fail("bundle \"" + bundleRecipe.name + "\": " + error);
    if (auto error = WriteStaged(staging.path(), (server / bundleRecipe.name).string(), bytes); !error.empty())
      return fail(error);
    hoard::BundleRef bundle;
    bundle.name = bundleRecipe.name;
    // Length, CRC and hash describe the packed zip, not the files inside it. The same bytes go to
    // the server and app folders, so one record fits both copies.
    bundle.len = static_cast<std::int64_t>(bytes.size());
    bundle.crc = CrcText(bytes);
    bundle.hash = Framework::Utility::FuncUtility::GetMD5(std::span<const std::uint8_t>(bytes));
    bundle.location = bundleRecipe.shipped ? 1 : 0;
    bundle.id = static_cast<std::int32_t>(b);
    // ReadRecipe has checked that each dependency names a bundle, so the lookup does not insert a
    // new entry with index 0.
    for (const auto& dependency : bundleRecipe.dependencies) bundle.children.push_back(bundleIndex[dependency]);
    manifest.bundles.push_back(std::move(bundle));
    if (bundleRecipe.shipped) {
      if (auto error = WriteStaged(staging.path(), (shipped / bundleRecipe.name).string(), bytes); !error.empty())
        return fail(error);
    }
  }
  // The app folder exists even when no bundle ships: the app reads its manifest there.
  if (auto error = Stage::Files::MakeFoldersInside(staging.path(), shipped); !error.empty()) return fail(error);
  for (const auto& patch : recipe.patches) {
    hoard::Patch p{patch.name, {}};
    for (const auto& name : patch.bundles) p.files.push_back(bundleIndex[name]);
    manifest.patches.push_back(std::move(p));
  }

  // Loose files get a staging subfolder of their own, so that a loose path such as "server/x"
  // cannot mix with the staged server folder.
  const fs::path looseStaging = "loose";
  for (const auto& file : looseFiles) {
    std::string error;
    const auto made = generated.find(file);
    auto bytes = made != generated.end() ? std::optional(made->second)
                                         : Stage::Files::ReadWholeFile(options.source / file, error);
    if (!bytes) return fail(error);
    if (error = WriteStaged(staging.path(), (looseStaging / file).string(), *bytes); !error.empty()) return fail(error);
    step();
  }

  hoard::BinaryWriter writer;
  // Must follow the bundle and patch loops, since they fill in what is written here. Both folders
  // receive the same manifest bytes.
  manifest.Serialize(writer);
  for (const auto& folder : {server, shipped})
    if (auto error = WriteStaged(staging.path(), (folder / "versions.bundle").string(), writer.bytes()); !error.empty())
      return fail(error);

  // Everything is built: only now does OUT change.
  Swap swap(Stage::Files::TemporaryBeside(out, kReplacedMarker));
  // The swap is declared after the staging guard and so is destroyed first: undone moves return to
  // the staging folder before that folder is deleted.
  if (auto error = swap.Prepare(); !error.empty()) return fail(error);
  for (const auto& folder : {server, shipped})
    if (auto error = swap.Replace(staging.path() / folder, out / folder); !error.empty()) return fail(error);
  // Loose files come after the two folders. One at "Bundles/x" moved in earlier would be set aside
  // together with the old Bundles folder.
  for (const auto& file : looseFiles) {
    // rename does not create missing parent folders, so they are made in OUT beforehand.
    if (auto error = Stage::Files::MakeFoldersInside(out, fs::path(file).parent_path()); !error.empty())
      return fail(error);
    if (auto error = swap.Replace(staging.path() / looseStaging / file, out / file); !error.empty()) return fail(error);
  }
  // From here the swap's destructor deletes the old outputs instead of restoring them, so this
  // must follow the last move.
  swap.Commit();
  progress("versions.bundle: version " + manifest.ver + ", " + std::to_string(manifest.bundles.size()) + " bundles, " +
           std::to_string(manifest.assets.size()) + " assets");
  return result;
}

}  // namespace Content
