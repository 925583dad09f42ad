// lpeg's companion "re" as a built-in: found without any system Lua path.
#include <gtest/gtest.h>

#include "ModuleTest.h"

namespace {

using ReModuleTest = LuaTest::ModuleTest;

// With both search paths emptied, require can find the module only if it is registered inside the
// state. The match position counts from 1: "the number " takes eleven characters, so 423 starts at
// 12.
TEST_F(ReModuleTest, LoadsWithoutALuaPathAndMatches) {
  ASSERT_TRUE(Run(R"(
    package.path, package.cpath = "", ""
    local re = require("re")
    assert(re.match("hello world", "{%a+}") == "hello")
    assert(re.find("the number 423 is odd", "[0-9]+") == 12)
    assert(re.gsub("hello world", "'o'", "0") == "hell0 w0rld")
    local list = re.compile([[ list <- {| item (',' item)* |} !.   item <- { [0-9]+ } ]])
    local t = list:match("10,20,300")
    assert(t and #t == 3 and t[3] == "300")
    assert(list:match("10,,20") == nil)
    assert(not pcall(re.compile, "unbalanced ("))
    assert(require("re") == re)
  )"));
}

}  // namespace
