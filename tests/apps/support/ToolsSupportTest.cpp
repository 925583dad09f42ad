/*
 * Checks a progress line that redraws itself in place on a terminal, and a UTF-8 test with the
 * printable form used for bytes that fail it. The progress tests read the stream after the line's
 * scope has closed, because its destructor still writes there.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "apps/support/ProgressLine.h"
#include "apps/support/Utf8.h"

TEST(ProgressLineTest, RedrawsOneLineOnATerminalWhenThePercentageMoves) {
  std::ostringstream out;
  {
    Tools::ProgressLine line(out, /*terminal=*/true);
    for (std::size_t done = 1; done <= 400; ++done) line.Show("packing", done, 400, "files");
    line.Show("writing");
  }
  const std::string text = out.str();
  EXPECT_EQ(text.substr(0, 34), "\rpacking: 0% (1/400 files)\x1b[K\rpack");
  EXPECT_NE(text.find("\rpacking: 50% (200/400 files)\x1b[K"), std::string::npos);
  // 201 of 400 is 50.25%, still shown as 50%, so nothing is drawn.
  EXPECT_EQ(text.find("(201/400"), std::string::npos) << "drawn again only when the percentage moves";
  EXPECT_NE(text.find("\rpacking: 100% (400/400 files)\x1b[K\rwriting ...\x1b[K"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\rwriting ...\x1b[K\r\x1b[K")) << "the line is cleared at the end";
}

TEST(ProgressLineTest, ElsewhereItWritesNothing) {
  std::ostringstream out;
  {
    Tools::ProgressLine line(out, /*terminal=*/false);
    line.Show("packing", 1, 2, "files");
    line.Show("writing");
  }
  EXPECT_EQ(out.str(), "");
}

TEST(Utf8Test, WellFormedTextOnly) {
  // The refused rows are a stray byte, overlong forms of "/", a surrogate, a cut sequence, a lone
  // continuation byte and a value past U+10FFFF.
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"basic/ui.png", true},
      {"\xE7\xAD\x89\xE7\xBA\xA7", true},
      {"\xF0\x9F\x8E\xB2", true},
      {"a\xFF", false},
      {"\xC0\xAF", false},
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xE7\xAD", false},
      {"\x80", false},
      {"\xF4\x90\x80\x80", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Tools::IsUtf8(c.text), c.utf8) << Tools::Printable(c.text);
  EXPECT_EQ(Tools::Printable("a\xFF\n/b"), "a\\xFF\\x0A/b");
}
