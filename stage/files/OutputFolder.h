#pragma once
// Files written below an output folder stay inside it: no folder on the way to them may be a
// symbolic link (or anything but a folder), so a link planted in the output cannot send a
// write elsewhere.
#include <filesystem>
#include <string>

namespace Stage::Files {

// Makes the folders of `relative` below `root` (root itself must exist), refusing any on the
// way that is a link or not a folder. An error text naming the path, empty on success.
[[nodiscard]] std::string MakeFoldersInside(const std::filesystem::path& root, const std::filesystem::path& relative);

// MakeFoldersInside for the folder of `relativeFile`, then CheckReplaceable for the file.
// `relativeFile` may not leave `root` ("..", absolute).
[[nodiscard]] std::string PrepareOutputInside(const std::filesystem::path& root,
                                              const std::filesystem::path& relativeFile);

// The same checks without making anything: folders on the way may be missing, and what
// exists must be a folder; the file, when it exists, must be a regular file.
[[nodiscard]] std::string CheckOutputInside(const std::filesystem::path& root,
                                            const std::filesystem::path& relativeFile);

}  // namespace Stage::Files
