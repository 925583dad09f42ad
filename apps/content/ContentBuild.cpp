#include "apps/content/ContentBuild.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>

#include "apps/content/Glob.h"
#include "apps/content/Recipe.h"
#include "apps/content/ZipWriter.h"
#include "storage/files/FuncUtility.h"

namespace Content {
namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string WriteFile(const fs::path& file, std::span<const std::uint8_t> bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out ? std::string{} : "cannot write " + file.string();
}

// Every file below the folder as a "/"-separated relative path, in byte order of the paths.
std::vector<std::string> ListFiles(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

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
  char text[9];
  std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(crc));
  return text;
}

BuildResult BuildContent(const BuildOptions& options) {
  BuildResult result;
  auto progress = [&](const std::string& line) {
    if (options.progress) options.progress(line);
  };
  if (!fs::is_directory(options.source)) {
    result.error = options.source.string() + ": not a folder";
    return result;
  }
  const auto source = fs::weakly_canonical(options.source);
  const auto out = fs::weakly_canonical(options.out);
  const auto rel = fs::relative(out, source);
  if (!rel.empty() && *rel.begin() != "..") {
    result.error = options.out.string() + ": the output folder must lie outside the content folder";
    return result;
  }
  Recipe recipe;
  if (auto error = ReadRecipe(options.source / kRecipeFileName, recipe); !error.empty()) {
    result.error = error;
    return result;
  }

  // Files per bundle; a file belongs to at most one bundle, or is loose.
  const auto files = ListFiles(options.source);
  std::map<std::string, std::string> owner;
  std::vector<std::string> looseFiles;
  for (const auto& file : files) {
    if (file == kRecipeFileName) continue;
    if (std::any_of(recipe.loose.begin(), recipe.loose.end(), [&](const auto& p) { return GlobMatch(p, file); })) {
      owner.emplace(file, "(loose)");
      looseFiles.push_back(file);
    }
  }
  std::vector<std::vector<std::string>> contents(recipe.bundles.size());
  for (std::size_t b = 0; b < recipe.bundles.size(); ++b) {
    std::set<std::string> fileNames;
    for (const auto& file : files) {
      if (file == kRecipeFileName) continue;
      const auto& patterns = recipe.bundles[b].files;
      if (std::none_of(patterns.begin(), patterns.end(), [&](const auto& p) { return GlobMatch(p, file); })) continue;
      if (auto [it, fresh] = owner.emplace(file, recipe.bundles[b].name); !fresh) {
        result.error = it->second == "(loose)"
                           ? file + " is loose and also matched by bundle \"" + recipe.bundles[b].name + "\""
                           : file + " is matched by bundles \"" + it->second + "\" and \"" + recipe.bundles[b].name + "\"";
        return result;
      }
      if (!fileNames.insert(FileNameOf(file)).second) {
        result.error = "bundle \"" + recipe.bundles[b].name + "\" would hold two entries named \"" + FileNameOf(file) +
                       "\" (entries are named by file name)";
        return result;
      }
      contents[b].push_back(file);
    }
    if (contents[b].empty()) {
      result.error = "bundle \"" + recipe.bundles[b].name + "\" matches no files";
      return result;
    }
  }

  hoard::Versions& manifest = result.manifest;
  manifest.ver = recipe.version;
  manifest.activeVariants = recipe.variants;
  std::set<std::string> folders;
  for (const auto& list : contents)
    for (const auto& file : list) folders.insert(FolderOf(file));
  manifest.dirs.assign(folders.begin(), folders.end());
  std::map<std::string, std::int32_t> bundleIndex;
  for (std::size_t b = 0; b < recipe.bundles.size(); ++b) bundleIndex[recipe.bundles[b].name] = static_cast<std::int32_t>(b);

  const fs::path server = options.out / "server";
  const fs::path shipped = options.out / "Bundles";
  // The output folders are rebuilt whole, so nothing stale survives between builds.
  fs::remove_all(server);
  fs::remove_all(shipped);
  for (std::size_t b = 0; b < recipe.bundles.size(); ++b) {
    const auto& bundleRecipe = recipe.bundles[b];
    progress("[" + std::to_string(b + 1) + "/" + std::to_string(recipe.bundles.size()) + "] " + bundleRecipe.name +
             " (" + std::to_string(contents[b].size()) + " files)");
    std::vector<ZipEntry> entries;
    for (const auto& file : contents[b]) {
      entries.push_back({FileNameOf(file), ReadFile(options.source / file)});
      const auto dir = std::find(manifest.dirs.begin(), manifest.dirs.end(), FolderOf(file)) - manifest.dirs.begin();
      manifest.assets.push_back({FileNameOf(file), static_cast<std::int32_t>(b), static_cast<std::int32_t>(dir)});
    }
    const fs::path bundleFile = server / bundleRecipe.name;
    fs::create_directories(bundleFile.parent_path());
    if (auto error = WriteZip(bundleFile, entries); !error.empty()) {
      result.error = error;
      return result;
    }
    const auto bytes = ReadFile(bundleFile);
    hoard::BundleRef bundle;
    bundle.name = bundleRecipe.name;
    bundle.len = static_cast<std::int64_t>(bytes.size());
    bundle.crc = CrcText(bytes);
    bundle.hash = Framework::Utility::FuncUtility::GetMD5(std::span<const std::uint8_t>(bytes));
    bundle.location = bundleRecipe.shipped ? 1 : 0;
    bundle.id = static_cast<std::int32_t>(b);
    for (const auto& dependency : bundleRecipe.dependencies) bundle.children.push_back(bundleIndex[dependency]);
    manifest.bundles.push_back(std::move(bundle));
    if (bundleRecipe.shipped) {
      if (auto error = WriteFile(shipped / bundleRecipe.name, bytes); !error.empty()) {
        result.error = error;
        return result;
      }
    }
  }
  for (const auto& patch : recipe.patches) {
    hoard::Patch p{patch.name, {}};
    for (const auto& name : patch.bundles) p.files.push_back(bundleIndex[name]);
    manifest.patches.push_back(std::move(p));
  }

  for (const auto& file : looseFiles) {
    if (auto error = WriteFile(options.out / file, ReadFile(options.source / file)); !error.empty()) {
      result.error = error;
      return result;
    }
  }

  hoard::BinaryWriter writer;
  manifest.Serialize(writer);
  for (const auto& folder : {server, shipped})
    if (auto error = WriteFile(folder / "versions.bundle", writer.bytes()); !error.empty()) {
      result.error = error;
      return result;
    }
  progress("versions.bundle: version " + manifest.ver + ", " + std::to_string(manifest.bundles.size()) +
           " bundles, " + std::to_string(manifest.assets.size()) + " assets");
  return result;
}

}  // namespace Content
