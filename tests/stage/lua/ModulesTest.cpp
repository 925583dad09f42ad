/*
 * Checks that the built-in native modules can be required from a script and do their work. The
 * fixture registers them on a fresh state, and each test is a Lua script whose failed assert makes
 * the run fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "stage/lua/Modules.h"
#include "stage/lua/State.h"
#include "tests/support/Files.h"
#include "tests/support/LogCapture.h"

using namespace Stage::Lua;
using ::testing::HasSubstr;

namespace {

struct ModulesTest : ::testing::Test {
  ModulesTest() { RegisterBuiltinModules(lua); }
  // Declared before the state, so it is built first and destroyed last, and also captures what the
  // state logs while closing.
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  State lua;
  bool Run(const std::string& code) {
    const bool ok = lua.Run(code, "test");
    if (!ok) ADD_FAILURE() << lua.lastError();
    return ok;
  }
};

// The trailing -1 matches only at the end of the text. In "10,,20" the list stops after "10", the
// end is not there, and the match gives nil.
TEST_F(ModulesTest, LpegPatternsMatch) {
  ASSERT_TRUE(Run(R"(
    local lpeg = require("lpeg")
    local digits = lpeg.C(lpeg.R("09")^1)
    local list = lpeg.Ct(digits * ("," * digits)^0) * -1
    local t = list:match("10,20,300")
    assert(t and #t == 3 and t[3] == "300")
    assert(list:match("10,,20") == nil)
  )"));
}

TEST_F(ModulesTest, ProtobufRoundTripFromACompiledDescriptorSet) {
  const std::string set = Testing::ReadFile(KORROW_TEST_DESCRIPTOR_SET);
  ASSERT_FALSE(set.empty());
  lua.SetGlobal("descriptors", set);
  // The amount 5000000000 does not fit in 32 bits, so it shows that 64-bit values survive. An
  // explicit false for featured comes back as false, while an empty message gives nil, so a field
  // that was set can be told from one that was not.
  ASSERT_TRUE(Run(R"(
    local pb = require("pb")
    assert(pb.type("korrow.shop.Offer") == nil)
    assert(pb.load(descriptors))
    assert(pb.load(descriptors))   -- loading the same files again changes nothing
    assert(pb.type("korrow.shop.Offer") == ".korrow.shop.Offer")

    local offer = {
      items = {
        { id = "hammer", price = { currency = "GEMS", amount = 5000000000 }, tags = { "aid", "new" }, icon = "\0\1\2" },
        { id = "shuffle", price = { amount = 3 } },
      },
      stock = { hammer = 4, shuffle = 0 },
      booster = "rocket",
      featured = false,
      discount = 0.25,
      serial = -1,   -- 2^64 - 1 as Lua sees it
    }
    local bytes = assert(pb.encode("korrow.shop.Offer", offer))
    local back = assert(pb.decode("korrow.shop.Offer", bytes))
    local a, b = back.items[1], back.items[2]
    assert(a.id == "hammer" and a.price.currency == "GEMS" and a.price.amount == 5000000000)
    assert(#a.tags == 2 and a.tags[2] == "new" and a.icon == "\0\1\2")
    assert(b.price.currency == "COINS" and b.tags == nil and b.icon == "")   -- defaults; lists only when set
    assert(back.stock.hammer == 4 and back.stock.shuffle == 0)
    assert(back.booster == "rocket" and back.coins == nil)                  -- one of a oneof
    assert(back.featured == false and back.discount == 0.25 and back.serial == -1)
    assert(pb.decode("korrow.shop.Offer", pb.encode("korrow.shop.Offer", {})).featured == nil)
  )"));
}

}  // namespace
