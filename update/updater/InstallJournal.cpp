/*
 * Records a batch of file moves as a JSON array on disk and replays that array after an
 * interrupted run. Begin writes the list, the caller then does the moves, and End deletes the
 * list, so a journal found by Recover means the moves may be only partly done. Recover filters the
 * entries, puts each file in place through Place, and deletes the journal last, so it can itself
 * be interrupted and run again.
 */
#include "update/updater/InstallJournal.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "assets/download/Utility.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"

namespace Game {
namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Journal entries name downloads in the temporary cache folder and targets below the writable
// data folder; anything else is not ours to move or remove.
bool Inside(const fs::path& path, const fs::path& folder) {
  // Compares whole path components: for folder /data, /data/main passes, /database/main differs at
  // the second component, and /data itself fails because nothing is left after the folder. The
  // search for ".." also refuses names like "a..b".
  const auto p = path.lexically_normal(), f = folder.lexically_normal();
  auto [end, rest] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return end == f.end() && rest != p.end() && p.string().find("..") == std::string::npos;
}

}  // namespace

bool InstallJournal::Place(const fs::path& temp, const fs::path& target) {
  std::error_code failed;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), failed);
  // The copy sits in the target's own folder so that the rename stays within one file system; a
  // failed copy leaves the old target untouched.
  const fs::path sibling = target.string() + ".installing";
  // A folder that could not be created shows up as a copy error instead.
  failed.clear();
  fs::copy_file(temp, sibling, fs::copy_options::overwrite_existing, failed);
  if (!failed) fs::rename(sibling, target, failed);
  if (!failed) return true;
  Stage::Log::Error("[Updater] cannot place " + target.string() + ": " + failed.message());
  fs::remove(sibling, failed);
  return false;
}

fs::path InstallJournal::Path() { return Stage::Paths::Current().dataDir / FILE_NAME; }

std::string InstallJournal::Begin(const std::vector<InstallMove>& moves) {
  nlohmann::json list = nlohmann::json::array();
  // Three pairs that each start with a string make nlohmann build an object, not a nested array.
  for (const auto& move : moves) list.push_back({{"temp", move.temp}, {"target", move.target}, {"hash", move.hash}});
  std::error_code ignored;
  fs::create_directories(Path().parent_path(), ignored);
  return Stage::Files::WriteAtomically(Path(), list.dump(1));
}

void InstallJournal::End() {
  std::error_code ignored;
  fs::remove(Path(), ignored);
}

bool InstallJournal::Recover() {
  if (!IsFile(Path())) return false;
  std::string error;
  const auto bytes = Stage::Files::ReadWholeFile(Path(), error);
  // An unreadable file gives null and malformed text a discarded value; neither is an array, so
  // both take the branch below.
  const auto list = bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false) : nlohmann::json();
  if (!list.is_array()) {
    // Written atomically, so only an outside hand damages it; what it named stays as it is.
    Stage::Log::Error("[Updater] " + Path().string() + " is not an install journal; removed");
    End();
    return true;
  }
  std::vector<InstallMove> moves;
  for (const auto& entry : list) {
    if (!entry.is_object() || !entry["temp"].is_string() || !entry["target"].is_string() || !entry["hash"].is_string())
      continue;
    InstallMove move{entry["temp"], entry["target"], entry["hash"]};
    const Stage::Paths paths = Stage::Paths::Current();
    if (!Inside(move.temp, paths.cacheDir) || !Inside(move.target, paths.dataDir) ||
        !hoard::Utility::IsCrcText(move.hash)) {
      Stage::Log::Error("[Updater] install journal entry refused: " + entry.dump());
      continue;
    }
    moves.push_back(std::move(move));
  }
  Stage::Log::Info("[Updater] finishing the installation of " + std::to_string(moves.size()) +
                   " files interrupted in the last run");
  for (const auto& move : moves) {
    // Place copies and keeps the download, so one still present is simply placed again, even over
    // a finished target.
    if (IsFile(move.temp)) {
      if (Place(move.temp, move.target)) Stage::Prefs::Shared().SetString(move.target, move.hash);
    } else if (IsFile(move.target) &&
               hoard::Utility::VerifyCrc32Hash(hoard::Utility::GetFileCRC32Hash(move.target), move.hash)) {
      Stage::Prefs::Shared().SetString(move.target, move.hash);  // moved before the run ended
    } else {
      // The next update finds it changed and fetches it again.
      Stage::Log::Error("[Updater] cannot finish installing " + move.target + ": its download is gone");
    }
  }
  // Downloads go only after the whole loop, and before the journal.
  for (const auto& move : moves) {
    std::error_code ignored;
    fs::remove(move.temp, ignored);
  }
  End();
  return true;
}

}  // namespace Game
