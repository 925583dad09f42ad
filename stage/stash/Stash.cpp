/*
 * Turns save names into files in the save folder and carries bytes, text and JSON to and from
 * them. Text and JSON pass through WriteBytes and ReadBytes, which seal and open them when a
 * password is set; Copy and Move handle the stored bytes as they are and need no password. A name
 * is checked before its file is touched, and writers get the parent folder made by PathForWriting.
 */
#include "stage/stash/Stash.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stage/files/AtomicWrite.h"
#include "stage/files/FileKind.h"
#include "stage/paths/Paths.h"
#include "stage/stash/SaveCipher.h"
#include "stage/stash/SaveFile.h"
#include "stage/stash/SaveName.h"

namespace Stage {
namespace fs = std::filesystem;
namespace {

// Borrows the text's memory, so the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The file helpers return an error text, empty for success; this makes it the exception callers
// expect.
void ThrowIfFailed(const std::string& error) {
  if (!error.empty()) throw StashError(error);
}

void RequireSave(const fs::path& path, std::string_view verb) {
  const Files::FileKind kind = Files::KindOf(path);
  if (kind != Files::FileKind::Regular) throw StashError(Files::NotAFile(verb, path, kind));
}

}  // namespace

StashSettings StashSettings::Defaults() { return {Paths::Current().dataDir / FOLDER_NAME, {}}; }

Stash::Stash(StashSettings settings) : settings_(std::move(settings)) {}

fs::path Stash::PathOf(std::string_view name) const { return SavePath(settings_.folder, name); }

fs::path Stash::PathForWriting(std::string_view name) const {
  // Resolved first, so that a refused name throws before any folder is made.
  fs::path path = PathOf(name);
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) throw StashError("cannot write " + path.string() + ": cannot make its folder: " + error.message());
  return path;
}

void Stash::WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes) const {
  const fs::path path = PathForWriting(name);
  // The vector SealSave returns is a temporary that lives until the whole statement ends, so the
  // span over it holds through the write.
  if (settings_.password.empty())
    ThrowIfFailed(Files::WriteAtomically(path, bytes));
  else
    ThrowIfFailed(Files::WriteAtomically(path, std::span<const std::uint8_t>(SealSave(bytes, settings_.password))));
}

void Stash::WriteWithCopy(std::string_view name, std::string_view copy, std::span<const std::uint8_t> bytes) const {
  // Both names are resolved before the first write, so a bad copy name leaves the save under
  // `name` unchanged.
  const fs::path path = PathForWriting(name);
  const fs::path copyPath = PathForWriting(copy);
  std::vector<std::uint8_t> sealed;
  if (!settings_.password.empty()) {
    // Sealed once for both files: each sealing draws a new salt and nonce, so a second one would
    // store different bytes. `bytes` then points into `sealed`, which must outlive both writes.
    sealed = SealSave(bytes, settings_.password);
    bytes = sealed;
  }
  ThrowIfFailed(Files::WriteAtomically(path, {bytes}, Files::FolderFlush::ByCaller));
  ThrowIfFailed(Files::WriteAtomically(copyPath, {bytes}, Files::FolderFlush::ByCaller));
  Files::FlushFolder(path.parent_path());
  // "slots/a" and "slots/b" share one flush; "a" and "bak/a" need one for each folder.
  if (copyPath.parent_path() != path.parent_path()) Files::FlushFolder(copyPath.parent_path());
}

void Stash::WriteText(std::string_view name, std::string_view text) const { WriteBytes(name, AsBytes(text)); }

std::vector<std::uint8_t> Stash::ReadStored(const fs::path& path) const { return ReadSaveFile(path.native()); }

std::vector<std::uint8_t> Stash::ReadBytes(std::string_view name) const {
  const std::string path = SaveFileName(settings_.folder, name);
  std::vector<std::uint8_t> stored = ReadSaveFile(path);
  if (settings_.password.empty()) return stored;
  auto plain = OpenSave(stored, settings_.password);
  if (!plain) throw StashError("cannot read " + path + ": wrong password or a damaged save");
  return std::move(*plain);
}

std::string Stash::ReadText(std::string_view name) const {
  const std::vector<std::uint8_t> bytes = ReadBytes(name);
  return {bytes.begin(), bytes.end()};
}

void Stash::Put(std::string_view key, const nlohmann::json& value) const {
  std::string text;
  try {
    // dump throws on strings that are not valid UTF-8. That happens before any write, so the old
    // save stays.
    text = value.dump(2);
  } catch (const nlohmann::json::exception& error) {
    throw StashError("cannot write " + PathOf(key).string() + ": " + error.what());
  }
  text += '\n';
  WriteText(key, text);
}

nlohmann::json Stash::Get(std::string_view key) const {
  const std::vector<std::uint8_t> bytes = ReadBytes(key);
  // With exceptions switched off, malformed text gives a discarded value, which becomes a
  // StashError here.
  nlohmann::json value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (value.is_discarded()) throw StashError("cannot read " + PathOf(key).string() + ": not a JSON document");
  return value;
}

bool Stash::Exists(std::string_view name) const { return Files::KindOf(PathOf(name)) == Files::FileKind::Regular; }

void Stash::Copy(std::string_view from, std::string_view to) const {
  // Read in full before the target's folder is made, so a missing source leaves no new folder
  // behind.
  const std::vector<std::uint8_t> stored = ReadStored(PathOf(from));
  ThrowIfFailed(Files::WriteAtomically(PathForWriting(to), std::span<const std::uint8_t>(stored)));
}

void Stash::Move(std::string_view from, std::string_view to) const {
  const fs::path source = PathOf(from);
  // rename would move a folder or a link just as readily, so the kind is checked first.
  RequireSave(source, "move");
  const fs::path target = PathForWriting(to);
  ThrowIfFailed(Files::CheckReplaceable(target));
  if (std::rename(source.c_str(), target.c_str()) != 0)
    throw StashError("cannot move " + source.string() + " to " + target.string() + ": " + std::strerror(errno));
  // The folder that gained the name is flushed before the one that lost it.
  Files::FlushFolder(target.parent_path());
  if (source.parent_path() != target.parent_path()) Files::FlushFolder(source.parent_path());
}

bool Stash::Remove(std::string_view name) const {
  const fs::path path = PathOf(name);
  const Files::FileKind kind = Files::KindOf(path);
  if (kind == Files::FileKind::Missing) return false;
  // std::remove would also delete a link or an empty folder, so these are refused.
  if (kind != Files::FileKind::Regular) throw StashError(Files::NotAFile("remove", path, kind));
  if (std::remove(path.c_str()) != 0) throw StashError("cannot remove " + path.string() + ": " + std::strerror(errno));
  Files::FlushFolder(path.parent_path());
  return true;
}

}  // namespace Stage
