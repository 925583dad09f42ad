// luahost as script writers run it: a file with arguments, a script folder, the ordinary
// Lua path, errors with their traceback, the prompt.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

// Holds the exit code of the shell that ran the line, together with both output streams in one
// string.
struct Run {
  int exitCode;
  std::string output;
};

// Runs a shell command line; standard error joins standard output.
Run Command(const std::string& line) {
  // The redirection is added at the end of the line, so in a pipeline it applies to the last
  // command, which is the host in the tests below.
  FILE* pipe = popen((line + " 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // Has to follow the read loop: pclose closes the reading end, and a child still writing would
  // then be ended by a broken pipe.
  const int status = pclose(pipe);
  // The shell reports the status of a pipeline's last command, so a line that starts with printf
  // still yields the host's own exit code.
  return {WEXITSTATUS(status), output};
}

const std::string kHost = LUAHOST;

// The script checks the modules with its own asserts, so a module that fails shows up as a
// non-zero exit code. The raw string is interrupted once to insert the host's path, which arg[-1]
// must equal.
TEST(LuaHostRunTest, RunsAFileWithArgAndTheBuiltInModules) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "modules.lua", R"(
    local json, lpeg, re, pb = require("rapidjson"), require("lpeg"), require("re"), require("pb")
    assert(json.encode({ 1, 2 }) == "[1,2]" and lpeg.match(lpeg.R("09")^1, "42") == 3)
    assert(re.match("abc", "{%a}") == "a" and type(pb.load) == "function")
    for _, name in ipairs({ "pb.io", "pb.buffer", "pb.slice", "pb.conv" }) do assert(require(name)) end
    print("args", arg[0]:match("modules.lua$") ~= nil, arg[1], arg[2], #arg, select("#", ...), ...)
    print("host", arg[-1] == ")" + kHost + R"(")
  )");
  const auto run = Command(kHost + " " + (dir / "modules.lua").string() + " one 'two words'");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // print puts tabs between its values. The two 2s are #arg, which leaves out index 0 and the
  // negative ones, and the number of values in "...". The shell quotes keep "two words" as one
  // argument.
  EXPECT_NE(run.output.find("args\ttrue\tone\ttwo words\t2\t2\tone\ttwo words\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("host\ttrue\n"), std::string::npos) << run.output;
}

TEST(LuaHostRunTest, FindsModulesInAScriptFolderAndOnTheLuaPath) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "scripts/app/util.lua", "return { hi = function() return 'from the folder' end }");
  Testing::WriteFile(dir / "lib/plain.lua", "return 'from the path'");
  Testing::WriteFile(dir / "main.lua", "print(require('app.util').hi(), require('app/util') ~= nil, require('plain'))");
  // An assignment in front of the command sets LUA_PATH for that process alone. plain.lua lies
  // outside the script folder, so it can be found only through this path.
  const auto run = Command("LUA_PATH='" + (dir / "lib/?.lua").string() + "' " + kHost + " --scripts " +
                           (dir / "scripts").string() + " " + (dir / "main.lua").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("from the folder\ttrue\tfrom the path"), std::string::npos) << run.output;

  // main.lua exists, so the missing script folder is what is wrong here, and it is treated as a
  // bad command line with status 2.
  const auto missing = Command(kHost + " --scripts " + (dir / "nothing").string() + " " + (dir / "main.lua").string());
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.output.find("does not exist"), std::string::npos) << missing.output;
}

TEST(LuaHostRunTest, ErrorsPrintTheirTracebackAndExitNonZero) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "fails.lua", "local function inner() error('boom') end\ninner()\n");
  Testing::WriteFile(dir / "syntax.lua", "local x = = 1\n");
  // Each row looks for one piece of text, so fails.lua runs twice: once for the message with the
  // start of the traceback, once for the function's name in it.
  const struct {
    std::string command;
    int exitCode;
    std::string expected;
  } cases[] = {
      {kHost + " " + (dir / "fails.lua").string(), 1, "fails.lua:1: boom\nstack traceback:"},
      {kHost + " " + (dir / "fails.lua").string(), 1, "in local 'inner'"},
      {kHost + " " + (dir / "syntax.lua").string(), 1, "syntax.lua:1: unexpected symbol"},
      {kHost + " " + (dir / "absent.lua").string(), 1, "cannot open"},
      {kHost + " --no-such-option", 2, "unknown option --no-such-option"},
      {kHost + " --help", 0, "usage: luahost"},
  };
  for (const auto& c : cases) {
    const auto run = Command(c.command);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.command << "\n" << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.command << "\n" << run.output;
  }
}

TEST(LuaHostRunTest, StandardInputAndThePrompt) {
  const auto script = Command("printf 'print(1 + 1)\\nerror(\"late\")\\n' | " + kHost);
  EXPECT_EQ(script.exitCode, 1) << script.output;
  // The first line has already printed its 2 when the second raises the error, so output and a
  // failing status appear together.
  EXPECT_NE(script.output.find("2\n"), std::string::npos) << script.output;
  EXPECT_NE(script.output.find("late"), std::string::npos) << script.output;

  // The prompt: expressions print their values, statements may span lines, errors go on.
  const auto prompt = Command(
      "printf '1 + 1\\nx = 5\\nfor i = 1, 2 do\\nprint(i * x)\\nend\\nerror(\"oops\")\\n"
      "require(\"rapidjson\").encode({x})\\n' | " +
      kHost + " -i");
  // An error at the prompt does not change the exit code, unlike the piped script above.
  EXPECT_EQ(prompt.exitCode, 0) << prompt.output;
  // The assignment prints nothing, and the loop gives 1 * 5 and 2 * 5. The three results must
  // follow one another directly, so no prompt text may stand between them.
  EXPECT_NE(prompt.output.find("2\n5\n10\n"), std::string::npos) << prompt.output;
  EXPECT_NE(prompt.output.find("oops"), std::string::npos) << prompt.output;
  // This line comes after the error and still sees x as 5, so the session kept its state.
  EXPECT_NE(prompt.output.find("[5]\n"), std::string::npos) << prompt.output;
}

}  // namespace
