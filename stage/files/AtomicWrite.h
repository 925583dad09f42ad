#pragma once
// The one way the tools and the system replace a file: the bytes go to a temporary file in
// the same folder ("NAME.saving-PID-N"), which is flushed to disk and renamed over the target,
// and the folder is flushed; on any failure the temporary is removed and the old file stays
// exactly as it was. Only regular files are replaced: a target that is a symbolic link, a
// folder, a FIFO or a device is refused with an error naming it.
//
// Temporaries left by a process that died mid-save (kill -9, power loss) are removed the next
// time any file in that folder is saved. A writer holds a lock on its temporary while it lives,
// so a temporary is known to be left over by its free lock, not by its writer's process id,
// which another process may have taken since.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace Stage::Files {

using ByteSpan = std::span<const std::uint8_t>;

// Whether a write flushes its folder itself, or leaves that to its caller, who writes more
// files there first and flushes the folder once for all of them (FlushFolder).
enum class FolderFlush { Now, ByCaller };

// An error text naming the path, empty on success. The folder must exist.
[[nodiscard]] std::string WriteAtomically(const std::filesystem::path& path, std::initializer_list<ByteSpan> parts,
                                          FolderFlush flush = FolderFlush::Now);
[[nodiscard]] std::string WriteAtomically(const std::filesystem::path& path, ByteSpan bytes);
[[nodiscard]] std::string WriteAtomically(const std::filesystem::path& path, std::string_view text);

// Why `path` may not be replaced by a tool (it exists and is not a regular file), or empty.
[[nodiscard]] std::string CheckReplaceable(const std::filesystem::path& path);

// A name for a temporary beside `path` that no other process or thread uses:
// path + "." + marker + "-" + PID + "-" + N.
[[nodiscard]] std::filesystem::path TemporaryBeside(const std::filesystem::path& path, std::string_view marker);

// Removes the entries of `folder` named "*.<marker>-PID-N" whose process no longer runs
// (folders with what they hold, links as links); for the saves' own marker, regular files
// whose lock is free. Errors are ignored: this is tidying.
void RemoveStaleTemporaries(const std::filesystem::path& folder, std::string_view marker);

// Flushes the folder's entries to disk, so that a rename or removal in it survives a crash.
// Errors are ignored: the change itself has been made.
void FlushFolder(const std::filesystem::path& folder);

inline constexpr std::string_view kSavingMarker = "saving";

}  // namespace Stage::Files
