/*
 * Turns frames of pointer input into line-based text and back, and connects recording and playback
 * to a running app. The recorder's hook copies each frame's events and length into a recording,
 * which ToText writes out and Parse rebuilds. Playback hands one recorded frame at a time to the
 * input through its feed, and Run supplies that frame's length to the app's step. Errors travel as
 * returned text, where an empty string means success.
 */
#include "stage/input/InputRecording.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"

namespace Stage {
namespace {

constexpr std::string_view kMagic = "korrow-input 1";

const char* ActionName(PointerAction a) {
  switch (a) {
    case PointerAction::Press: return "press";
    case PointerAction::Move: return "move";
    case PointerAction::Release: return "release";
    case PointerAction::Cancel: return "cancel";
    case PointerAction::Scroll: return "scroll";
  }
  return "move";
}

// Compares against ActionName, so the words read are the words written. A new action must join
// this list as well as that switch; `out` is untouched when nothing matches.
bool ParseAction(std::string_view word, PointerAction& out) {
  for (auto a : {PointerAction::Press, PointerAction::Move, PointerAction::Release, PointerAction::Cancel,
                 PointerAction::Scroll})
    if (word == ActionName(a)) return out = a, true;
  return false;
}

// The words are views into `line`, so the text must outlive them. Runs of spaces count as one
// break, but tabs and carriage returns stay inside a word.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

template <class T>
bool Number(std::string_view text, T& out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops at the first character that does not fit: "12px" yields 12 with `ptr` at the
  // 'p', so the end check refuses it.
  return ec == std::errc{} && ptr == text.data() + text.size();
}

}  // namespace

std::string InputRecording::ToText() const {
  std::string out(kMagic);
  out += "\nscreen " + std::to_string(width) + " " + std::to_string(height) + "\n";
  if (seed) out += "seed " + std::to_string(*seed) + "\n";
  char line[160];
  for (const auto& frame : frames) {
    // Shortest text that reads back to the same double: replays step exactly the same time.
    std::snprintf(line, sizeof line, "frame %.17g\n", frame.delta);
    out += line;
    for (const auto& e : frame.events) {
      // Nine significant digits are enough for a float to read back unchanged.
      std::snprintf(line, sizeof line, "%s %s %d %.9g %.9g\n", ActionName(e.action),
                    e.kind == PointerKind::Mouse ? "mouse" : "touch", e.pointerId, static_cast<double>(e.position.x),
                    static_cast<double>(e.position.y));
      out += line;
      if (e.action == PointerAction::Scroll) {
        // Dropping the newline lets the two deltas join, making seven words where other events
        // have five.
        out.pop_back();  // a wheel's turn follows on its line
        std::snprintf(line, sizeof line, " %.9g %.9g\n", static_cast<double>(e.scrollDelta.x),
                      static_cast<double>(e.scrollDelta.y));
        out += line;
      }
    }
  }
  return out;
}

std::string InputRecording::Parse(std::string_view text, InputRecording& out) {
  // Old contents go first; after an error `out` holds whatever was read before the bad line.
  out = {};
  std::size_t lineNumber = 0, start = 0;
  bool sawMagic = false;
  while (start < text.size()) {
    // A last line without a newline makes find return npos, which min clamps to the text's size;
    // `start` then lands past the end and the loop stops.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const auto words = Words(line);
    if (words.empty()) continue;
    auto bad = [&](std::string_view why) {
      return "line " + std::to_string(lineNumber) + " of the input recording: " + std::string(why);
    };
    if (!sawMagic) {
      if (line != kMagic) return bad("not an input recording (it starts with \"" + std::string(kMagic) + "\")");
      sawMagic = true;
      continue;
    }
    if (words[0] == "screen") {
      if (words.size() != 3 || !Number(words[1], out.width) || !Number(words[2], out.height) || out.width <= 0 ||
          out.height <= 0)
        return bad("screen needs a width and a height");
    } else if (words[0] == "seed") {
      std::uint64_t seed = 0;
      if (words.size() != 2 || !Number(words[1], seed)) return bad("seed needs a number");
      out.seed = seed;
    } else if (words[0] == "frame") {
      RecordedFrame frame;
      // Written as a negated comparison so that NaN, which from_chars can read, fails too; the
      // upper bound also keeps out infinity.
      if (words.size() != 2 || !Number(words[1], frame.delta) || !(frame.delta >= 0) || frame.delta > 3600)
        return bad("frame needs its length in seconds");
      out.frames.push_back(std::move(frame));
    } else {
      PointerInput e;
      float x = 0, y = 0;
      if (out.frames.empty()) return bad("an event before the first frame");
      const bool scroll = !words.empty() && words[0] == "scroll";
      float dx = 0, dy = 0;
      // The word count is tested first, which keeps the indexing after it in range: words 5 and 6
      // are read only for a scroll line of seven words.
      if (words.size() != (scroll ? 7u : 5u) || !ParseAction(words[0], e.action) ||
          (words[1] != "mouse" && words[1] != "touch") || !Number(words[2], e.pointerId) || !Number(words[3], x) ||
          !Number(words[4], y) || (scroll && (!Number(words[5], dx) || !Number(words[6], dy))))
        return bad("expected \"frame\" or an event: press|move|release|cancel mouse|touch ID X Y, or scroll … DX DY");
      e.scrollDelta = {dx, dy};
      e.kind = words[1] == "mouse" ? PointerKind::Mouse : PointerKind::Touch;
      e.position = {x, y};
      out.frames.back().events.push_back(e);
    }
  }
  if (!sawMagic) return "the input recording is empty";
  // Width and height are accepted only together and above zero, so testing one covers both.
  if (out.width <= 0) return "the input recording does not say its screen size";
  return {};
}

std::string InputRecording::Load(const std::filesystem::path& path, InputRecording& out) {
  std::string error;
  const auto text = Files::ReadWholeText(path, error);
  if (!text) return error;
  if (auto bad = Parse(*text, out); !bad.empty()) return path.string() + ": " + bad;
  return {};
}

InputRecorder::InputRecorder(App& app, Input& input, int width, int height, std::optional<std::uint64_t> seed)
    : app_(app), input_(input) {
  recording_.width = width;
  recording_.height = height;
  recording_.seed = seed;
  // After the input's own hook: the frame's events are handed out by then.
  hook_ = app_.AddHook(FramePhase::Input, [this] {
    RecordedFrame frame;
    frame.delta = app_.time().unscaledDeltaTime;
    frame.events.assign(input_.frameEvents().begin(), input_.frameEvents().end());
    recording_.frames.push_back(std::move(frame));
  });
}

// The hook captures `this`, so it must not outlive the recorder.
InputRecorder::~InputRecorder() { app_.RemoveHook(hook_); }

std::string InputRecorder::Save(const std::filesystem::path& path) const {
  return Files::WriteAtomically(path, recording_.ToText());
}

InputReplay::InputReplay(Input& input, InputRecording recording) : input_(input), recording_(std::move(recording)) {
  input_.SetFeed([this] { Feed(); });
}

InputReplay::~InputReplay() { input_.SetFeed(nullptr); }

void InputReplay::Feed() {
  if (done()) return;
  for (const auto& e : recording_.frames[next_].events) input_.Queue(e);
  ++next_;
}

// Relies on the input calling Feed once inside each Step: the length is read for frame `next_`,
// then Feed queues that same frame's events and moves on. With an input not driven by `app`,
// `next_` would stand still and only a quit request would end the loop.
void InputReplay::Run(App& app) {
  while (!done() && !app.quitRequested()) app.Step(nextDelta());
}

}  // namespace Stage
