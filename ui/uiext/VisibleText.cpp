#include "ui/uiext/VisibleText.h"

#include <array>
#include <vector>

#include "stage/ui/Utf8.h"

namespace Framework::UIExt {

namespace {

struct Tag {
  std::string_view name;  // "color", "b", …
  bool closing = false;
  std::size_t length = 0;  // bytes, brackets included
};

constexpr std::array<std::string_view, 4> kTags{"color", "b", "i", "size"};

// A recognised tag starting at `at` ('<'); length 0 when there is none.
Tag TagAt(std::string_view text, std::size_t at) {
  const std::size_t end = text.find('>', at);
  if (end == std::string_view::npos) return {};
  std::string_view body = text.substr(at + 1, end - at - 1);
  Tag tag;
  if (!body.empty() && body.front() == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  for (std::string_view name : kTags) {
    if (!body.starts_with(name)) continue;
    const std::string_view rest = body.substr(name.size());
    // Opening colour and size tags carry a value; the others and every closer carry none.
    const bool valued = name == "color" || name == "size";
    const bool ok = tag.closing || !valued ? rest.empty() : rest.size() > 1 && rest.front() == '=';
    if (!ok) continue;
    tag.name = name;
    tag.length = end - at + 1;
    return tag;
  }
  return {};
}

// Walks the text: `onTag` for each tag, `onChar` (with its bytes) for each shown character;
// stops when `onChar` returns false.
template <class OnTag, class OnChar>
void Walk(std::string_view text, OnTag onTag, OnChar onChar) {
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      if (const Tag tag = TagAt(text, i); tag.length > 0) {
        onTag(tag, text.substr(i, tag.length));
        i += tag.length;
        continue;
      }
    }
    const std::size_t bytes = Stage::Utf8::Prefix(text.substr(i), 1).size();
    if (!onChar(text.substr(i, bytes))) return;
    i += bytes;
  }
}

}  // namespace

std::string VisibleText(std::string_view richText) {
  std::string shown;
  Walk(
      richText, [](const Tag&, std::string_view) {},
      [&](std::string_view c) {
        shown += c;
        return true;
      });
  return shown;
}

std::size_t VisibleLength(std::string_view richText) { return Stage::Utf8::Length(VisibleText(richText)); }

// Tags go out only ahead of a character shown, so a cut never ends in a tag it opened.
std::string VisibleSubstring(std::string_view richText, std::size_t count) {
  if (count >= VisibleLength(richText)) return std::string(richText);
  std::string out;
  std::vector<std::string_view> open;
  std::vector<Tag> pending;
  std::string pendingBytes;
  std::size_t shown = 0;
  Walk(
      richText,
      [&](const Tag& tag, std::string_view bytes) {
        pending.push_back(tag);
        pendingBytes += bytes;
      },
      [&](std::string_view c) {
        if (shown == count) return false;
        for (const Tag& tag : pending) {
          if (!tag.closing) {
            open.push_back(tag.name);
            continue;
          }
          for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (*it == tag.name) {
              open.erase(std::next(it).base());
              break;
            }
        }
        out += pendingBytes;
        pending.clear();
        pendingBytes.clear();
        out += c;
        ++shown;
        return true;
      });
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    out += "</";
    out += *it;
    out += '>';
  }
  return out;
}

}  // namespace Framework::UIExt
