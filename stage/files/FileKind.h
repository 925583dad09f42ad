#pragma once
// What a path names, looked at without following a final symbolic link, and the words the
// tools use for it in their errors ("is a folder", "is a FIFO").
#include <filesystem>
#include <string>
#include <string_view>

namespace Stage::Files {

enum class FileKind { Missing, Regular, Folder, Link, Fifo, Device, Socket, Other };

// lstat of `path`; Missing also when a folder on the way is missing.
[[nodiscard]] FileKind KindOf(const std::filesystem::path& path);
// stat of `path`: the kind of what a link points at.
[[nodiscard]] FileKind KindBehindLinks(const std::filesystem::path& path);

// "a regular file", "a folder", "a symbolic link", "a FIFO", "a device", ...
[[nodiscard]] std::string_view Describe(FileKind kind);

// The error about a path that is not a regular file, for `verb` ("read", "write"):
// "cannot read PATH: no such file", "cannot write PATH: it is a folder, not a regular file".
[[nodiscard]] std::string NotAFile(std::string_view verb, const std::filesystem::path& path, FileKind kind);

}  // namespace Stage::Files
