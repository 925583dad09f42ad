#pragma once
// The files of one update go into place together: before the first one is moved, the list of
// moves is written to a journal in the writable data folder, and the journal goes once all of
// them are in place. A run killed in between finishes the moves at its next start, before
// anything reads the content, so the installed content never holds two versions.
#include <filesystem>
#include <string>
#include <vector>

namespace Game {

struct InstallMove {
  std::string temp;    // the verified download
  std::string target;  // its final place
  std::string hash;    // its CRC text, stored in the preference store under `target`
};

class InstallJournal {
 public:
  static constexpr const char* FILE_NAME = "update.journal";

  // The journal file in the writable data folder.
  [[nodiscard]] static std::filesystem::path Path();
  // Writes the journal; an error text, empty on success.
  [[nodiscard]] static std::string Begin(const std::vector<InstallMove>& moves);
  // Removes the journal: every move is done.
  static void End();
  // Finishes the moves of a journal left by a run that ended between Begin and End; true
  // when there was one. Moves whose download is gone are checked against their CRC.
  static bool Recover();
  // Copies `temp` beside `target` and renames it over it, so the target is whole, old or new;
  // false, logged, when that fails.
  static bool Place(const std::filesystem::path& temp, const std::filesystem::path& target);
};

}  // namespace Game
