/*
 * Checks which links Url accepts and what it hands to the desktop. IsOpenable is tried on its own
 * with a table of links; the fixture then puts a recording script in the place of xdg-open, so
 * that Open can be followed into a real child process. That process runs apart from the test, so
 * WaitForOpeners has to come before a look at the record. The last test swaps the process for a
 * callback set through SetOpener.
 */
#include "stage/url/Url.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Stage::Url;

TEST(Url, OnlyMailWebAndStoreLinksAreOpenable) {
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"mailto:help@example.com?subject=Hi&body=a%20b", true},
      {"https://example.com/a?b=c", true},
      {"HTTP://example.com", true},
      {"market://details?id=com.example.tiles", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"/usr/bin/xterm", false},
      {"example.com", false},
      {"https:", false},
      {"", false},
      {"https://example.com/\nforged line", false},
      {"https://example.com/\x7f", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Url::IsOpenable(c.url), c.openable) << c.url;
}

// A desktop whose opener is a script that records the arguments it was given, one a line.
class DesktopOpener : public ::testing::Test {
 protected:
  // The script's folder becomes the whole PATH, so the xdg-open found is this one. The script
  // itself needs only /bin/sh, named by its full path, and what the shell has built in.
  void SetUp() override {
    record_ = dir_ / "arguments";
    const auto script = dir_ / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record_.string()
                          << "'\n";
    ::chmod(script.c_str(), 0755);
    const char* display = std::getenv("DISPLAY");
    if (display) display_ = display;
    ::setenv("PATH", dir_.path().c_str(), 1);
    ::setenv("DISPLAY", ":99", 1);
    Url::SetOpener({});
  }
  // An opener may still be writing its record, so it is waited for before dir_ is destroyed.
  void TearDown() override {
    Url::WaitForOpeners();
    if (display_.empty())
      ::unsetenv("DISPLAY");
    else
      ::setenv("DISPLAY", display_.c_str(), 1);
  }
  // A link split into several arguments would come back as several entries; without a record the
  // list is empty.
  [[nodiscard]] std::vector<std::string> Recorded() const {
    std::ifstream in(record_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  Testing::TempDir dir_;
  std::filesystem::path record_;
  std::string display_;
  Testing::LogCapture log_{Testing::LogCapture::Echo::Quiet};
};

TEST_F(DesktopOpener, GetsTheLinkAsOneUntouchedArgument) {
  // Blanks, quotes, semicolons and substitutions would split or run under a shell.
  const std::string url = "mailto:a@example.com?subject=x y;touch '" + (dir_ / "ran").string() + "'&body=$(id)`id`\"";
  Url::Open(url);
  Url::WaitForOpeners();
  EXPECT_EQ(Recorded(), std::vector<std::string>{url});
  // A shell reading the link would have run its touch command and made this file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ran"));
  EXPECT_TRUE(log_.Has("[Url] opening " + url + " with " + (dir_ / "xdg-open").string()));
}

TEST_F(DesktopOpener, RefusedLinksReachNoProgramAndAreLoggedOnOneLine) {
  Url::Open("file:///etc/passwd");
  Url::Open("--version");
  Url::Open("https://example.com/\n[Url] opening forged");
  Url::WaitForOpeners();
  EXPECT_FALSE(std::filesystem::exists(record_));
  const auto warnings = log_.AtLevel(Stage::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 3u);
  // The newline in the third link is logged as \x0A, which keeps the text after it from looking
  // like a log line of its own.
  EXPECT_EQ(warnings[0].text, "[Url] not a mail, web or store link, not opened: file:///etc/passwd");
  EXPECT_EQ(warnings[2].text,
            "[Url] not a mail, web or store link, not opened: https://example.com/\\x0A[Url] opening forged");
}

TEST_F(DesktopOpener, WithoutADisplayOrAnOpenerTheLinkIsOnlyLogged) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  Url::Open("https://example.com/a");
  ::setenv("DISPLAY", ":99", 1);
  // DISPLAY is set again by now, so the second link gets past the display check and stops for want
  // of a program.
  std::filesystem::remove(dir_ / "xdg-open");
  Url::Open("market://details?id=x");
  Url::WaitForOpeners();
  EXPECT_FALSE(std::filesystem::exists(record_));
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{"[Url] no display: not opening https://example.com/a",
                                                    "[Url] no xdg-open: not opening market://details?id=x"}));
}

TEST(Url, AReplacedOpenerGetsOpenableLinksOnly) {
  std::vector<std::string> opened;
  Url::SetOpener([&](std::string_view url) { opened.emplace_back(url); });
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  Url::Open("https://example.com");
  Url::Open("ftp://example.com");
  // The callback refers to the local vector, so it is taken out before the test returns.
  Url::SetOpener({});
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com"});
  EXPECT_TRUE(log.Has("not opened: ftp://example.com"));
}

}  // namespace
