/*
 * Splits marked-up text into plain pieces and tags, then reads that list as styled runs, as
 * visible text, as a character count, or as a prefix cut for display. The functions that take a
 * whole text go through Tokenize, which decides by a stack whether a tag pairs up; the others rely
 * on its markup flag. Flagged openers and closers come properly nested, so readers can push and
 * pop without comparing tags. Tokens hold views into the caller's text, so that text must outlive
 * them.
 */
#include "stage/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace Stage {

namespace {

enum class Tag { Bold, Italic, Color, Size };

// The order must match Tag: TagNamed casts an index here to a Tag, and VisibleSubstring indexes
// this table by Tag to write closers.
constexpr std::string_view kNames[] = {"b", "i", "color", "size"};

// A piece of the text: plain characters, or a tag with what it sets.
struct Token {
  enum class Kind { Text, Open, Close } kind = Kind::Text;
  // A view into the parsed text, angle brackets included, so an unpaired tag can show exactly as
  // written.
  std::string_view raw;
  Tag tag = Tag::Bold;
  Color color;
  float size = 0;
  bool markup = false;  // a tag paired with its closer; unpaired tags show as text
};

std::optional<Tag> TagNamed(std::string_view name) {
  for (std::size_t k = 0; k < std::size(kNames); ++k)
    if (name == kNames[k]) return static_cast<Tag>(k);
  return std::nullopt;
}

// Strips one pair of matching quotes, single or double. A lone or mismatched quote stays in the
// value, which then fails as a colour or size.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::optional<float> ParseSize(std::string_view value) {
  float size = 0;
  const char* end = value.data() + value.size();
  const auto [at, error] = std::from_chars(value.data(), end, size);
  // The number must fill the whole value, so "12px" fails. from_chars also accepts "inf" and
  // "nan", which isfinite turns away.
  if (error != std::errc() || at != end || !std::isfinite(size) || size <= 0) return std::nullopt;
  return size;
}

// The tag starting at `text[0]` ('<'), or none when it is no tag we know.
std::optional<Token> ReadTag(std::string_view text) {
  // The tag ends at the first '>', even inside quotes. In "<a <b>" the piece read is "a <b", which
  // names no tag; Tokenize then steps on and finds "<b>" by itself.
  const std::size_t close = text.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view inside = text.substr(1, close - 1);
  Token token;
  token.raw = text.substr(0, close + 1);
  if (!inside.empty() && inside.front() == '/') {
    const auto tag = TagNamed(inside.substr(1));
    if (!tag) return std::nullopt;
    token.kind = Token::Kind::Close;
    token.tag = *tag;
    return token;
  }
  const std::size_t equals = inside.find('=');
  const auto tag = TagNamed(inside.substr(0, equals));
  if (!tag) return std::nullopt;
  token.kind = Token::Kind::Open;
  token.tag = *tag;
  const bool takesValue = *tag == Tag::Color || *tag == Tag::Size;
  // Turns away both "<b=1>" and "<color>": a value must be there exactly when the tag takes one.
  if (takesValue != (equals != std::string_view::npos)) return std::nullopt;
  if (!takesValue) return token;
  const std::string_view value = Unquote(inside.substr(equals + 1));
  if (*tag == Tag::Color) {
    const auto color = ParseTagColor(value);
    if (!color) return std::nullopt;
    token.color = *color;
  } else {
    const auto size = ParseSize(value);
    if (!size) return std::nullopt;
    token.size = *size;
  }
  return token;
}

// The text as plain stretches and tags, each tag marked as markup when it pairs up.
std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t plainStart = 0;
  auto flushPlain = [&](std::size_t end) {
    if (end > plainStart) tokens.push_back({.raw = text.substr(plainStart, end - plainStart)});
  };
  // Indices rather than pointers, because push_back may move the tokens.
  std::vector<std::size_t> open;  // indices of open tags
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    auto tag = ReadTag(text.substr(i));
    if (!tag) {
      ++i;  // a '<' that starts no tag is a character
      continue;
    }
    flushPlain(i);
    i += tag->raw.size();
    plainStart = i;
    tokens.push_back(*tag);
    // A closer pairs only with the innermost open tag. In "<b><i>x</b>" the open <i> blocks </b>,
    // so none of the three is flagged.
    if (tag->kind == Token::Kind::Open) {
      open.push_back(tokens.size() - 1);
    } else if (!open.empty() && tokens[open.back()].tag == tag->tag) {
      tokens[open.back()].markup = true;
      tokens.back().markup = true;
      open.pop_back();
    }
  }
  flushPlain(text.size());
  return tokens;
}

// UTF-8 continuation bytes have the form 10xxxxxx; other bytes start a character.
bool IsLeadByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

std::size_t CountCharacters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsLeadByte));
}

// The bytes of the first `count` characters.
std::size_t BytesOf(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i) {
    // `seen` advances on lead bytes only, so the loop stops where the character after the last
    // wanted one starts. For "aéb" and a count of 2 that is byte 3, as é takes two bytes.
    if (IsLeadByte(text[i]) && seen++ == count) break;
  }
  return i;
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  std::uint32_t rgb;
};
constexpr NamedColor kColors[] = {
    {"aqua", 0x00ffff},      {"black", 0x000000},   {"blue", 0x0000ff},    {"brown", 0xa52a2a},  {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},  {"fuchsia", 0xff00ff}, {"green", 0x008000},   {"grey", 0x808080},   {"gray", 0x808080},
    {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"navy", 0x000080},
    {"olive", 0x808000},     {"orange", 0xffa500},  {"purple", 0x800080},  {"red", 0xff0000},    {"silver", 0xc0c0c0},
    {"teal", 0x008080},      {"white", 0xffffff},   {"yellow", 0xffff00},
};

}  // namespace

std::optional<Color> ParseTagColor(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    const std::string_view digits = value.substr(1);
    // At most eight digits are converted; a longer string, like one of 5 or 7 digits, falls to the
    // default case below.
    std::array<int, 8> d{};
    for (std::size_t k = 0; k < digits.size() && k < d.size(); ++k)
      if ((d[k] = Hex(digits[k])) < 0) return std::nullopt;
    auto channel = [](int value255) { return static_cast<float>(value255) / 255.0f; };
    switch (digits.size()) {
      case 3:
      case 4:  // one digit a channel: #f00 is #ff0000
        // Multiplying by 17 repeats a hex digit: 8 * 17 = 136 = 0x88. Without a fourth digit alpha
        // is 1.
        return Color{channel(d[0] * 17), channel(d[1] * 17), channel(d[2] * 17),
                     digits.size() == 4 ? channel(d[3] * 17) : 1.0f};
      case 6:
      case 8:
        return Color{channel(d[0] * 16 + d[1]), channel(d[2] * 16 + d[3]), channel(d[4] * 16 + d[5]),
                     digits.size() == 8 ? channel(d[6] * 16 + d[7]) : 1.0f};
      default: return std::nullopt;
    }
  }
  // Names must match exactly, in lower case: "Red" finds nothing.
  for (const NamedColor& named : kColors)
    if (named.name == value)
      return Color{static_cast<float>((named.rgb >> 16) & 0xff) / 255.0f,
                   static_cast<float>((named.rgb >> 8) & 0xff) / 255.0f, static_cast<float>(named.rgb & 0xff) / 255.0f,
                   1.0f};
  return std::nullopt;
}

std::vector<RichRun> ParseRichText(std::string_view text) {
  std::vector<RichRun> runs;
  std::vector<const Token*> styles;  // the open markup, outermost first
  auto append = [&](std::string_view shown) {
    RichRun style;
    // Goes from the outside in, so an inner colour or size replaces an outer one, while bold and
    // italic add up.
    for (const Token* t : styles) {
      switch (t->tag) {
        case Tag::Bold: style.bold = true; break;
        case Tag::Italic: style.italic = true; break;
        case Tag::Color: style.color = t->color; break;
        case Tag::Size: style.size = t->size; break;
      }
    }
    // Joins pieces that an unpaired tag had split: "a<b>c" arrives as three tokens and leaves as
    // one run.
    if (!runs.empty() && runs.back().SameStyle(style)) {
      runs.back().text += shown;
      return;
    }
    style.text = std::string(shown);
    runs.push_back(std::move(style));
  };
  // `styles` points into this token list, which the range-for keeps alive and unchanged until the
  // loop ends.
  for (const Token& token : Tokenize(text)) {
    if (!token.markup) {
      append(token.raw);
    } else if (token.kind == Token::Kind::Open) {
      styles.push_back(&token);
    } else {
      styles.pop_back();
    }
  }
  return runs;
}

std::string VisibleText(std::string_view text) {
  std::string shown;
  for (const Token& token : Tokenize(text))
    if (!token.markup) shown += token.raw;
  return shown;
}

// Unpaired tags count in full because they show: "<b>hi" has 5 characters.
std::size_t VisibleLength(std::string_view text) {
  std::size_t count = 0;
  for (const Token& token : Tokenize(text))
    if (!token.markup) count += CountCharacters(token.raw);
  return count;
}

// Copies tokens until `count` visible characters are out, tracking the markup still open.
// "<b>ab<i>cd</i></b>" cut at 3 gives "<b>ab<i>c</i></b>".
std::string VisibleSubstring(std::string_view text, std::size_t count) {
  std::string out;
  std::vector<Tag> open;
  std::size_t left = count;
  for (const Token& token : Tokenize(text)) {
    if (token.markup) {
      if (left == 0) break;  // what follows the cut, tags included, is not shown yet
      out += token.raw;
      if (token.kind == Token::Kind::Open)
        open.push_back(token.tag);
      else
        open.pop_back();
      continue;
    }
    const std::size_t characters = CountCharacters(token.raw);
    // Equality counts as a cut too, so `left` stays above 0 after the loop only when the text
    // shows fewer than `count` characters.
    if (characters >= left) {
      out += token.raw.substr(0, BytesOf(token.raw, left));
      left = 0;
      break;
    }
    out += token.raw;
    left -= characters;
  }
  if (left > 0) return std::string(text);  // it all shows
  for (auto it = open.rbegin(); it != open.rend(); ++it) out += "</" + std::string(kNames[static_cast<int>(*it)]) + ">";
  return out;
}

}  // namespace Stage
