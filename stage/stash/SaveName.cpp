#include "stage/stash/SaveName.h"

#include <algorithm>

#include "stage/stash/StashError.h"

namespace Stage {

std::string WhyUnsafeSaveName(std::string_view name) {
  if (name.empty()) return "the name is empty";
  if (name.find('\0') != std::string_view::npos) return "the name holds a NUL character";
  if (name.front() == '/') return "the name is an absolute path";
  if (name.back() == '/') return "the name ends in \"/\" and names a folder";
  // The end is clamped to the name's size, so the last step is checked too and the loop then
  // stops. "a/../b" is refused although it would resolve inside the folder.
  for (std::size_t start = 0; start <= name.size();) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view step = name.substr(start, end - start);
    if (step == "..") return "the name steps out with \"..\"";
    // A "." elsewhere passes, since SavePath normalizes it away.
    if (end == name.size() && step == ".") return "the name ends in \".\" and names a folder";
    start = end + 1;
  }
  return {};
}

namespace {

// The name as it can stand in an error text: a NUL would end the text early.
std::string Printable(std::string_view name) {
  std::string printable;
  for (const char c : name) printable += c == '\0' ? std::string("\\0") : std::string(1, c);
  return printable;
}

}  // namespace

std::string SaveFileName(const std::filesystem::path& folder, std::string_view name) {
  if (auto why = WhyUnsafeSaveName(name); !why.empty())
    throw StashError("unsafe save name \"" + Printable(name) + "\": " + why);
  // Most names are normal already ("slot.sav", "slots/one"): joined as text, without the
  // cost of taking the path apart into its steps.
  const bool normal = name.find("//") == std::string_view::npos && name.find("/./") == std::string_view::npos &&
                      name.rfind("./", 0) != 0;
  if (!normal) return (folder / std::filesystem::path(name).lexically_normal()).native();
  std::string joined = folder.native();
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

std::filesystem::path SavePath(const std::filesystem::path& folder, std::string_view name) {
  return SaveFileName(folder, name);
}

}  // namespace Stage
