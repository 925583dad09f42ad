// The "pb" module, grouped as it is documented: loading, encoding and decoding (checked
// against the protobuf library's own reading and writing of the same types), introspection,
// switches, hooks, states, and the companions pb.buffer, pb.slice, pb.conv and pb.io.
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/text_format.h>

#include <memory>
#include <string>

#include "ModuleTest.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

namespace gpb = google::protobuf;

// The test types as the protobuf library sees them, to cross-check the wire bytes.
class Reference {
 public:
  // gtest's ASSERT macros cannot be used in a constructor, so both checks here are EXPECTs: a bad
  // set marks the test as failed but lets construction run on.
  Reference() {
    gpb::FileDescriptorSet set;
    EXPECT_TRUE(set.ParseFromString(Testing::ReadFile(KORROW_PB_TEST_SET)));
    // BuildFile returns null when a file imports one the pool does not hold yet, so the set has to
    // list a file after those it depends on.
    for (const auto& file : set.file()) EXPECT_NE(pool_.BuildFile(file), nullptr) << file.name();
  }
  // Text format → wire bytes.
  std::string Encode(const std::string& type, const std::string& text) {
    // The parser fills a fresh dynamic message, so fields the text leaves out stay unset and do
    // not reach the bytes.
    auto message = New(type);
    // The text parser also fails when a required field is missing, which is why the texts for
    // korrow.legacy.Save give a name, even for a nested friend. An extension is written with its
    // full name in brackets, as in [korrow.legacy.bonus].
    EXPECT_TRUE(gpb::TextFormat::ParseFromString(text, message.get())) << text;
    return message->SerializeAsString();
  }
  // Wire bytes → text format (one line); "(invalid)" when the library rejects them.
  std::string Decode(const std::string& type, const std::string& bytes) {
    auto message = New(type);
    // ParseFromString rejects well-formed bytes too when they lack a required proto2 field, so a
    // Save encoded without its name would come back as "(invalid)".
    if (!message->ParseFromString(bytes)) return "(invalid)";
    // Fields print by field number, whatever order the bytes had, so the expected texts in the
    // tests follow the numbers. Byte order and packing do not show here and need a check on the
    // raw bytes.
    return message->ShortDebugString();
  }

 private:
  // Takes the full name without a leading dot, as the pool looks names up that way; the pb module
  // takes both forms. The type has to be in the loaded set, since the descriptor found here is
  // used at once to make the message.
  std::unique_ptr<gpb::Message> New(const std::string& type) {
    const gpb::Descriptor* d = pool_.FindMessageTypeByName(type);
    EXPECT_NE(d, nullptr) << type;
    // The prototype belongs to the factory and is shared, so New() makes a separate message for
    // the caller to fill and own. That message still relies on the factory and the pool, so it
    // must not outlive this Reference.
    return std::unique_ptr<gpb::Message>(factory_.GetPrototype(d)->New());
  }
  // Declared before the factory on purpose: the factory is given the pool's address, and members
  // are destroyed in reverse order, so the pool outlasts the factory and the message types built
  // from its descriptors.
  gpb::DescriptorPool pool_;
  gpb::DynamicMessageFactory factory_{&pool_};
};

// Since gtest builds a new fixture for each test, each one starts with its own Lua state and the
// test types loaded. The base constructor has registered the modules by the time this one calls
// require. Hooks, switches and cleared types that a test leaves behind stay with that fixture's
// pb.
struct PbModuleTest : LuaTest::ModuleTest {
  PbModuleTest() {
    // The raw bytes stay available as a global so that chunks can load the types again after
    // pb.clear() or into a fresh pb.state, or cut and edit them.
    lua.SetGlobal("descriptors", Testing::ReadFile(KORROW_PB_TEST_SET));
    // These bytes describe the descriptor messages themselves. Once a chunk loads them, pb can
    // decode `descriptors` as a .google.protobuf.FileDescriptorSet, change it as a plain table and
    // encode it again, which is how several tests make altered schemas.
    lua.SetGlobal("descriptorTypes", Testing::ReadFile(KORROW_PB_DESCRIPTOR_SET));
    // `pb` is a global and not a local, because a local would end with this chunk while the tests
    // run further chunks in the same state.
    EXPECT_TRUE(Run("pb = require('pb'); assert(pb.load(descriptors))"));
  }
  // Carries a result from a chunk back to C++. Encoded messages may hold zero bytes, so they
  // travel as std::string with a length; a global that gives no string reads as "(none)", which
  // then shows up in the failed comparison.
  std::string Global(const std::string& name) { return lua.GetGlobal<std::string>(name).value_or("(none)"); }
  Reference reference;
};

// Broken bytes are an ordinary result, false and an integer offset, while an argument of the wrong
// type raises. In the first input, byte 10 is the tag 1 << 3 | 2, a length-delimited field 1, and
// byte 200 has its top bit set, so the length itself still lacks a byte. The second input cuts the
// real set after 40 bytes, so the offset has to lie within 1 to 40.
TEST_F(PbModuleTest, LoadReportsWhereABrokenSetStops) {
  ASSERT_TRUE(Run(R"lua(
    local ok, offset = pb.load("\10\200")   -- a file whose length runs past the end
    assert(ok == false and math.type(offset) == "integer", tostring(offset))
    ok, offset = pb.load(descriptors:sub(1, 40))
    assert(ok == false and offset > 0 and offset <= 40, tostring(offset))
    assert(pb.load(descriptors) == true)    -- again: nothing changes
    assert(pb.load("") == true)
    assert(not pcall(pb.load, {}))
  )lua"));
}

// The steps build on each other. Clearing Item by name leaves Bag in place although Bag has fields
// of that type; clear() without a name then drops Bag too, so that the last check can pass only if
// loadfile brought the types back. A file that cannot be read gives nil and a message with its
// path, not a raised error.
TEST_F(PbModuleTest, LoadFileAndClear) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "set.pb", Testing::ReadFile(KORROW_PB_TEST_SET));
  lua.SetGlobal("file", (dir / "set.pb").string());
  // This file is not created, so loading it has to fail; its name is what the error text is
  // searched for.
  lua.SetGlobal("missing", (dir / "none.pb").string());
  ASSERT_TRUE(Run(R"lua(
    pb.clear("korrow.modern.Item")
    assert(pb.type(".korrow.modern.Item") == nil and pb.type("korrow.modern.Bag") ~= nil)
    pb.clear()
    assert(pb.type("korrow.modern.Bag") == nil)
    local ok, err = pb.loadfile(missing)
    assert(ok == nil and err:find("none.pb", 1, true))
    assert(pb.loadfile(file) == true and pb.type("korrow.modern.Item"))
  )lua"));
}

// The chunk leaves three messages in globals, which the protobuf library then reads. Lua integers
// are signed 64-bit, so -1 stands for the largest unsigned value in u64 and f64. The text
// "#9007199254740993" is 2^53 + 1, a number a double cannot hold, so it shows that the value is
// not passed through a float. A key the type lacks, such as unknown_key, is skipped without an
// error.
TEST_F(PbModuleTest, EncodedBytesReadByTheProtobufLibrary) {
  ASSERT_TRUE(Run(R"lua(
    limits = pb.encode("korrow.legacy.Limits", {
      i32 = -1, i64 = math.mininteger, u32 = 4294967295, u64 = -1, s32 = -2147483648, s64 = math.mininteger,
      f32 = 4294967295, f64 = -1, sf32 = -2147483648, sf64 = math.maxinteger, fl = 1.5, db = -0.25, ok = true,
    })
    save = pb.encode(".korrow.legacy.Save", {
      name = "ada", mode = "SIMPLE", scores = { 1, 2, 300 }, plain = { 4, 5 }, bonus = 9,
      friends = { { name = "bo", level = 2 } }, unknown_key = "ignored",
    })
    bag = pb.encode("korrow.modern.Bag", {
      coins = 0, owner = "", color = "GREEN", numbers = { 1, -1 }, named = { a = { id = "x", count = 1 } },
      labels = { [3] = "three" }, gift = { id = "g" }, lives = 0, flag = false, big = "#9007199254740993",
      unpacked = { 7, 8 },
    })
  )lua"));
  // The unsigned fields show the same bits read the other way: u64 and f64 were given as -1 and
  // print as 18446744073709551615, which is 2^64 - 1.
  EXPECT_EQ(reference.Decode("korrow.legacy.Limits", Global("limits")),
            "i32: -1 i64: -9223372036854775808 u32: 4294967295 u64: 18446744073709551615 s32: -2147483648 "
            "s64: -9223372036854775808 f32: 4294967295 f64: 18446744073709551615 sf32: -2147483648 "
            "sf64: 9223372036854775807 fl: 1.5 db: -0.25 ok: true");
  // The mode was given as "SIMPLE" but prints as EASY: both names share one number, and only the
  // number is on the wire. The extension was set by its short name, bonus, and prints under its
  // full one.
  EXPECT_EQ(reference.Decode("korrow.legacy.Save", Global("save")),
            "name: \"ada\" mode: EASY scores: 1 scores: 2 scores: 300 plain: 4 plain: 5 "
            "friends { name: \"bo\" level: 2 } [korrow.legacy.bonus]: 9");
  // proto3: fields holding their defaults are left out, presence fields are kept.
  EXPECT_EQ(reference.Decode("korrow.modern.Bag", Global("bag")),
            "color: GREEN numbers: 1 numbers: -1 named { key: \"a\" value { id: \"x\" count: 1 } } "
            "labels { key: 3 value: \"three\" } gift { id: \"g\" } lives: 0 big: 9007199254740993 "
            "unpacked: 7 unpacked: 8");
  // Packed where packing applies: [packed=true] in proto2, the default in proto3.
  EXPECT_NE(Global("save").find(std::string("\x2a\x04\x01\x02\xac\x02", 6)), std::string::npos);
  // Byte 0x22 is 4 << 3 | 2, so field 4 (numbers) comes as one length-delimited piece. Its length
  // is 11: one byte for 1 and ten for -1, because a negative int32 is widened to 64 bits before it
  // is written as a varint.
  EXPECT_NE(Global("bag").find(std::string("\x22\x0b\x01\xff", 4)), std::string::npos);
  // The tag 0x80 0x01 is the varint 128, or 16 << 3 | 0. It stands before both 7 and 8, so this
  // list is written value by value, as a field that opts out of packing must be.
  EXPECT_NE(Global("bag").find(std::string("\x80\x01\x07\x80\x01\x08", 6)), std::string::npos);
}

// The reverse direction: the library writes the bytes and pb reads them, so a mistake that pb made
// alike in its writer and its reader would still show.
TEST_F(PbModuleTest, DecodesWhatTheProtobufLibraryWrote) {
  // The values sit at the edges of their types. The largest uint64 has no positive Lua integer and
  // is expected back as -1, and the smallest int64 as math.mininteger.
  lua.SetGlobal("limits", reference.Encode("korrow.legacy.Limits",
                                           "i32: -5 i64: -9223372036854775808 u32: 4294967295 "
                                           "u64: 18446744073709551615 s32: -3 s64: 9223372036854775807 "
                                           "f32: 7 f64: 8 sf32: -9 sf64: -10 fl: 0.5 db: 1e300 ok: false"));
  // One list is packed and the other is not, the friend has no level, and bonus is an extension.
  // Level and limits are left out so that the chunk can see them stay nil, even though level has a
  // declared default of 7.
  lua.SetGlobal("save", reference.Encode("korrow.legacy.Save",
                                         "name: 'ada' mode: SIMPLE scores: [1, 2] plain: [3] "
                                         "friends { name: 'bo' } [korrow.legacy.bonus]: 4"));
  // The bytes leave gaps on purpose: the item has no count and the map value no id, so both must
  // come back as proto3 defaults, 0 and the empty string. Color 5 has no name in the enum, and
  // gems sets the oneof `prize`.
  lua.SetGlobal("bag",
                reference.Encode("korrow.modern.Bag",
                                 "color: 5 numbers: [1, 2] items { id: 'a' } named { key: 'k' value { count: 2 } } "
                                 "labels { key: 1 value: 'one' } gems: 4 big: -2"));
  ASSERT_TRUE(Run(R"lua(
    local l = pb.decode("korrow.legacy.Limits", limits)
    assert(l.i32 == -5 and l.i64 == math.mininteger and l.u32 == 4294967295 and l.u64 == -1)
    assert(l.s32 == -3 and l.s64 == math.maxinteger and l.f32 == 7 and l.f64 == 8 and l.sf32 == -9 and l.sf64 == -10)
    assert(l.fl == 0.5 and l.db == 1e300 and l.ok == false)

    local s = pb.decode(".korrow.legacy.Save", save)
    assert(s.name == "ada" and s.mode == "SIMPLE", s.mode)   -- an alias decodes to the name declared last
    assert(#s.scores == 2 and s.scores[2] == 2 and s.plain[1] == 3 and s.bonus == 4)
    assert(s.friends[1].name == "bo" and s.friends[1].level == nil)   -- proto2: no defaults filled in
    assert(s.level == nil and s.limits == nil)

    local b = pb.decode("korrow.modern.Bag", bag)
    assert(b.color == 5)                                   -- open enum: an unknown number stays a number
    assert(b.numbers[2] == 2 and b.items[1].id == "a" and b.items[1].count == 0)
    assert(b.named.k.count == 2 and b.named.k.id == "" and b.labels[1] == "one")
    assert(b.gems == 4 and b.prize == "gems" and b.gift == nil)   -- the oneof names its member
    assert(b.big == -2 and b.coins == 0 and b.owner == "" and b.flag == false and b.ratio == 0.0)
    assert(b.lives == nil and b.main == nil)               -- presence fields and messages only when set
    assert(b.unpacked == nil)                              -- repeated fields only when set
  )lua"));
}

// Decoding into a table: its fields stay unless the bytes set them, its lists grow, and a
// list whose values come apart (another field between them) keeps them all in order.
TEST_F(PbModuleTest, DecodeIntoATableKeepsAndExtendsWhatItHolds) {
  // The bytes are put together by hand to split a list. "\128\1" is the tag 16 << 3 | 0, so 1 and
  // 2 go to `unpacked`, with "\8\3" (coins = 3) between them. The table already holds { 0 }, which
  // makes the result { 0, 1, 2 }. The map gains a key beside the old one. A default fills flag,
  // which neither side holds, but does not replace owner; without a table to fill, owner becomes
  // empty.
  ASSERT_TRUE(Run(R"lua(
    local into = { owner = "kept", unpacked = { 0 }, named = { old = { id = "o" } } }
    local bytes = "\128\1\1" .. "\8\3" .. "\128\1\2" .. pb.encode("korrow.modern.Bag", { named = { new = { id = "n" } } })
    local b = pb.decode("korrow.modern.Bag", bytes, into)
    assert(b == into and b.coins == 3 and b.owner == "kept" and b.flag == false)
    assert(#b.unpacked == 3 and b.unpacked[1] == 0 and b.unpacked[2] == 1 and b.unpacked[3] == 2)
    assert(b.named.old.id == "o" and b.named.new.id == "n")
    local fresh = pb.decode("korrow.modern.Bag", bytes)
    assert(fresh.owner == "" and #fresh.unpacked == 2 and fresh.unpacked[2] == 2)
  )lua"));
}

// The decoder expects the fields in declaration order: the same fields in other orders, lists
// split by other fields, packed and unpacked values of one list, a field given twice (the
// last wins) and unknown fields between them decode alike.
TEST_F(PbModuleTest, FieldsInAnyOrderDecodeAlike) {
  // Encoded messages can be joined end to end, so 21 small pieces make one Bag in whatever order
  // they are joined. The orders keep the pieces of one list in sequence (4 before 5, 6 before 7,
  // 17 to 19), as list order is part of the result; a new order has to do the same. Coins = 99
  // goes in front, so the later 3 must win. dump sorts keys before it writes them, since pairs has
  // no fixed order and the results are compared as text.
  ASSERT_TRUE(Run(R"lua(
    local function piece(t) return pb.encode("korrow.modern.Bag", t) end
    local pieces = {
      piece { coins = 3 }, piece { owner = "o" }, piece { color = "GREEN" }, piece { numbers = { 1, 2 } },
      "\32\3",                                             -- numbers: 3, not packed
      piece { items = { { id = "a" } } }, piece { items = { { id = "b", count = 2 } } },
      piece { named = { k = { id = "n" } } }, piece { labels = { [1] = "one" } }, piece { gems = 4 },
      piece { lives = 0 }, piece { main = { id = "m" } }, piece { flag = true }, piece { ratio = 0.5 },
      piece { blob = "\0\1" }, piece { big = -2 }, piece { unpacked = { 7 } },
      "\130\1\2\8\9",                                      -- unpacked: 8 and 9 as one piece
      piece { unpacked = { 10 } },
      "\160\1\5", "\170\1\1x",                             -- unknown fields 20 and 21
    }
    local function dump(v)
      if type(v) ~= "table" then return tostring(v) end
      local keys = {}
      for k in pairs(v) do keys[#keys + 1] = k end
      table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
      local out = {}
      for _, k in ipairs(keys) do out[#out + 1] = tostring(k) .. "=" .. dump(v[k]) end
      return "{" .. table.concat(out, ",") .. "}"
    end
    local function bytes(order, first)
      local out = { first }
      for _, i in ipairs(order) do out[#out + 1] = pieces[i] end
      return table.concat(out)
    end
    local inOrder = {}
    for i = 1, #pieces do inOrder[i] = i end
    local expected = dump(pb.decode("korrow.modern.Bag", bytes(inOrder)))
    local b = pb.decode("korrow.modern.Bag", bytes(inOrder))
    assert(#b.numbers == 3 and b.numbers[3] == 3 and #b.items == 2 and b.items[2].count == 2, expected)
    assert(#b.unpacked == 4 and b.unpacked[2] == 8 and b.unpacked[4] == 10 and b.named.k.id == "n", expected)
    local orders = {
      { 16, 15, 20, 14, 13, 17, 12, 11, 10, 9, 8, 6, 3, 4, 2, 7, 21, 5, 1, 18, 19 },
      { 17, 4, 6, 18, 5, 7, 19, 1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21 },
      { 21, 20, 17, 1, 18, 2, 19, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 },
    }
    for n, order in ipairs(orders) do
      local got = dump(pb.decode("korrow.modern.Bag", bytes(order)))
      assert(got == expected, "order " .. n .. ": " .. got)
      -- coins given twice: the later value wins
      got = dump(pb.decode("korrow.modern.Bag", bytes(order, piece { coins = 99 })))
      assert(got == expected, "order " .. n .. " after another coins: " .. got)
    end
  )lua"));
}

// A group has no length in front: it runs from a start tag (wire type 3) to an end tag with the
// same number (wire type 4). The decoder therefore has to match the tags even in groups it does
// not know, or it could not tell where to go on reading.
TEST_F(PbModuleTest, GroupsBothWaysAndSkippedWhenUnknown) {
  // The text format names a group by its type, Reward and Entry, while the Lua tables use the
  // lower-case field names, reward and entry.
  lua.SetGlobal("written", reference.Encode("korrow.legacy.Save",
                                            "name: 'g' Reward { points: 5 note: 'n' } Entry { key: 'a' } "
                                            "Entry { key: 'b' } level: 3"));
  // In the skipped bytes, 83 is 10 << 3 | 3 and opens group 10, 91 opens group 11, 92 and 84 close
  // them in turn, and "\16\9" is field 2, count = 9. In the broken cases 75 opens group 9, and 84
  // cannot close it because it carries number 10. These errors report offset 1 even where more
  // bytes follow, so they point to the start of the group and not to the byte where reading
  // stopped.
  ASSERT_TRUE(Run(R"lua(
    local s = pb.decode("korrow.legacy.Save", written)
    assert(s.reward.points == 5 and s.reward.note == "n" and s.level == 3)
    assert(#s.entry == 2 and s.entry[1].key == "a" and s.entry[2].key == "b")
    mine = pb.encode("korrow.legacy.Save", { name = "h", reward = { points = -1 }, entry = { { key = "x" }, {} } })
    -- Groups the type does not name are skipped, with the groups inside them, and what
    -- follows is read: group 10 holding group 11, then count = 9.
    assert(pb.decode("korrow.modern.Item", "\83\8\1\91\8\2\92\84\16\9").count == 9)
    local cases = {
      { "korrow.legacy.Save", "\75\8\5" },       -- a group with no end
      { "korrow.legacy.Save", "\75\8\5\84" },    -- ended by another number's end tag
      { "korrow.legacy.Save", "\75\8" },         -- cut short inside
      { "korrow.modern.Item", "\84" },           -- an end tag with no start
      { "korrow.modern.Item", "\83\8\1" },       -- an unknown group with no end
    }
    for i, c in ipairs(cases) do
      local ok, err = pcall(pb.decode, c[1], c[2])
      assert(not ok and err:find("offset 1", 1, true), i .. ": " .. tostring(err))
    end
    assert(not pcall(pb.encode, "korrow.legacy.Save", { name = "x", reward = 5 }))
  )lua"));
  // The empty Lua table still gives a start and an end tag, so the second Entry survives with
  // nothing in it and the list keeps its length of two.
  EXPECT_EQ(reference.Decode("korrow.legacy.Save", Global("mine")),
            "name: \"h\" Reward { points: -1 } Entry { key: \"x\" } Entry { }");
}

// A problem in the bytes or in a value raises an error, unlike pb.load, which returns false. The
// messages are matched in part, so their other wording may change while the offset or the field
// name has to stay.
TEST_F(PbModuleTest, MalformedInputRaisesWithTheOffset) {
  // Byte 18 announces a string of 5 bytes where two follow. Byte 13 is 1 << 3 | 5, a fixed 32-bit
  // value for coins, which is a varint field, so the wire type is refused before the value is
  // used. Byte 42 opens an item of 3 bytes where two are left. On the encode side, a table that
  // contains itself would recurse without end, so the depth limit has to stop it. An enum name is
  // no message type, so decoding Color fails as well.
  ASSERT_TRUE(Run(R"lua(
    local cases = {
      { "korrow.modern.Bag", "\8", "offset 1" },               -- a varint cut short
      { "korrow.modern.Bag", "\18\5ab", "offset 1" },          -- a string past the end
      { "korrow.modern.Bag", "\8\1\0", "offset 2" },           -- field number 0
      { "korrow.modern.Bag", "\13\1\2\3\4", "type mismatch for field 'coins'" },
      { "korrow.modern.Bag", "\42\3\8\1", "offset" },           -- an item cut short inside
    }
    for i, c in ipairs(cases) do
      local ok, err = pcall(pb.decode, c[1], c[2])
      assert(not ok and err:find(c[3], 1, true), i .. ": " .. tostring(err))
    end
    local encodeCases = {
      { { coins = "many" }, "field 'coins'" },
      { { items = { 5 } }, "table expected at field 'items'" },
      { { color = "BLUE" }, "unknown enum 'BLUE'" },
      { { owner = {} }, "string expected for field 'owner'" },
      { { ratio = "x" }, "number expected for field 'ratio'" },
    }
    for i, c in ipairs(encodeCases) do
      local ok, err = pcall(pb.encode, "korrow.modern.Bag", c[1])
      assert(not ok and err:find(c[2], 1, true), i .. ": " .. tostring(err))
    end
    assert(not pcall(pb.encode, "korrow.Missing", {}))
    assert(not pcall(pb.decode, "korrow.modern.Color", ""))
    assert(not pcall(pb.encode, "korrow.modern.Bag", 5))
    local cyclic = { name = "x" }; cyclic.friends = { cyclic }
    local ok, err = pcall(pb.encode, "korrow.legacy.Save", cyclic)
    assert(not ok and err:find("nested too deeply", 1, true), err)
  )lua"));
}

// pack takes its values by position, without names, so it must give the same bytes as encode with
// a table. unpack without names returns the fields in that same order, and with names or field
// numbers in the order asked: "count", 1 gives the count and then the id.
TEST_F(PbModuleTest, PackUnpackAndIntrospection) {
  // With 300 names the odd positions ask for count and the even ones for id, so the first result
  // is 3 and the last is "sword". The results of pb.field are picked by position: name, number,
  // type, default, label, and for a member of a oneof also the oneof's name and index. pb.defaults
  // returns the same table on a second call, so a caller that changes it changes what later
  // callers see.
  ASSERT_TRUE(Run(R"lua(
    local bytes = pb.pack("korrow.modern.Item", "sword", 3)
    assert(bytes == pb.encode("korrow.modern.Item", { id = "sword", count = 3 }))
    local id, count = pb.unpack(bytes, "korrow.modern.Item")
    assert(id == "sword" and count == 3)
    assert(select(2, pb.unpack(bytes, "korrow.modern.Item", "count", 1)) == "sword")
    -- More values than a C function's stack has room for at first.
    local many = {}
    for i = 1, 300 do many[i] = i % 2 == 0 and "id" or "count" end
    local values = table.pack(pb.unpack(bytes, "korrow.modern.Item", table.unpack(many)))
    assert(values.n == 300 and values[1] == 3 and values[300] == "sword")

    assert(select("#", pb.type("korrow.modern.Bag")) == 3)
    local name, base, kind = pb.type("korrow.modern.Bag")
    assert(name == ".korrow.modern.Bag" and base == "Bag" and kind == "message")
    assert(select(3, pb.type(".korrow.modern.Color")) == "enum")
    assert(select(3, pb.type("korrow.modern.Bag.NamedEntry")) == "map")
    local seen = {}
    for n, b, k in pb.types() do seen[n] = k end
    assert(seen[".korrow.legacy.Save"] == "message" and seen[".korrow.legacy.Mode"] == "enum")

    local fname, number, ftype, default, label = pb.field("korrow.legacy.Save", "level")
    assert(fname == "level" and number == 2 and ftype == "int32" and default == 7 and label == "optional")
    assert(select(3, pb.field("korrow.legacy.Save", 3)) == ".korrow.legacy.Mode")
    assert(select(5, pb.field("korrow.legacy.Save", "scores")) == "packed")
    assert(select(5, pb.field("korrow.legacy.Save", "plain")) == "repeated")
    assert(select(5, pb.field("korrow.legacy.Save", "name")) == "required")
    local oneof = { select(6, pb.field("korrow.modern.Bag", "gift")) }
    assert(oneof[1] == "prize" and oneof[2] == 1)
    assert(pb.field("korrow.modern.Bag", "nothing") == nil)
    local names = {}
    for n, num in pb.fields("korrow.modern.Item") do names[#names + 1] = n .. num end
    assert(table.concat(names, ",") == "id1,count2")

    assert(pb.enum("korrow.legacy.Mode", "NORMAL") == 2 and pb.enum("korrow.legacy.Mode", 1) == "SIMPLE")
    assert(pb.enum("korrow.legacy.Mode", 9) == nil)
    local d = pb.defaults("korrow.legacy.Save")
    assert(d.level == 7 and d.mode == "NORMAL" and d.motto == "go")
    assert(pb.defaults("korrow.legacy.Save") == d)

    assert(pb.typefmt("int32") == "i" and pb.typefmt("i") == "int32" and pb.typefmt("sint64") == "J")
    assert(pb.tohex("\1\171\255") == "01 AB FF" and pb.tohex("\1\2\3", 2) == "02 03")
  )lua"));
}

// Lua strings may hold zero bytes, and a lookup that stopped at the first one would take "a\0b"
// for "a". The schema has both names, as fields and likewise as enum values, with different
// numbers, so a mix-up gives a wrong number and not just a miss.
TEST_F(PbModuleTest, NamesHoldingAZeroByteAreLookedUpWhole) {
  // The set must be encoded before pb.state(nil), because the fresh state does not hold the
  // descriptor types needed to encode it. In the last line "a\0b" is asked for second, so
  // select(2, ...) has to be 7, the value of field 1, and not 8.
  ASSERT_TRUE(Run(R"lua(
    assert(pb.load(descriptorTypes))
    local set = pb.encode(".google.protobuf.FileDescriptorSet", { file = { {
      name = "z.proto", package = "z", syntax = "proto3",
      message_type = { { name = "N", field = {
        { name = "a\0b", number = 1, type = "TYPE_INT32", label = "LABEL_OPTIONAL" },
        { name = "a", number = 2, type = "TYPE_INT32", label = "LABEL_OPTIONAL" },
      } } },
      enum_type = { { name = "E", value = { { name = "X\0Y", number = 1 }, { name = "X", number = 2 } } } },
    } } })
    pb.state(nil)
    assert(pb.load(set))
    assert(select(2, pb.field("z.N", "a\0b")) == 1 and select(2, pb.field("z.N", "a")) == 2)
    assert(pb.type("z.N\0junk") == nil and pb.type("z.N") == ".z.N")
    assert(pb.enum("z.E", "X\0Y") == 1 and pb.enum("z.E", "X") == 2)
    local first, second = pb.unpack(pb.pack("z.N", 5, 6), "z.N")
    assert(first == 5 and second == 6)
    assert(select(2, pb.unpack(pb.encode("z.N", { ["a\0b"] = 7, a = 8 }), "z.N", "a", "a\0b")) == 7)
  )lua"));
}

// Switches stay on until another call changes them, so the blocks run in order and put back what
// would disturb the next one. A check added in the middle sees the settings left by the lines
// before it.
TEST_F(PbModuleTest, Options) {
  // The big value is -(2^53 + 1), which is 0xFFDFFFFFFFFFFFFF in two's complement; it comes back
  // as text under the string switches, while 5 stays a number. With the default metatable, rawget
  // finds nothing and the 7 comes from the metatable. An empty sub-message is made for main but
  // not for gift, as that would choose a oneof member. In Shuffled, b is declared first but has
  // number 2, so "\16\2\8\1" follows the declaration and "\8\1\16\2" the numbers.
  ASSERT_TRUE(Run(R"lua(
    local big = pb.encode("korrow.modern.Bag", { big = "#-9007199254740993", color = 1 })
    pb.option("enum_as_value")
    assert(pb.decode("korrow.modern.Bag", big).color == 1)
    pb.option("enum_as_name")
    assert(pb.decode("korrow.modern.Bag", big).color == "GREEN")

    pb.option("int64_as_string")
    assert(pb.decode("korrow.modern.Bag", big).big == "#-9007199254740993")
    assert(pb.decode("korrow.modern.Bag", pb.encode("korrow.modern.Bag", { big = 5 })).big == 5)   -- small stays a number
    pb.option("int64_as_hexstring")
    assert(pb.decode("korrow.modern.Bag", big).big == "#0xFFDFFFFFFFFFFFFF")
    assert(pb.decode("korrow.modern.Bag", pb.encode("korrow.modern.Bag", { big = "#0x20000000000001" })).big == "#0x20000000000001")
    pb.option("int64_as_number")
    assert(pb.decode("korrow.modern.Bag", big).big == -9007199254740993)

    -- Default values: proto3 gets them by default, proto2 only when asked.
    local empty = pb.decode("korrow.legacy.Save", "")
    assert(empty.level == nil)
    pb.option("use_default_values")
    empty = pb.decode("korrow.legacy.Save", "")
    assert(empty.level == 7 and empty.mode == "NORMAL" and empty.motto == "go" and empty.name == "")
    pb.option("no_default_values")
    assert(pb.decode("korrow.modern.Bag", "").coins == nil)
    pb.option("use_default_metatable")
    local m = pb.decode("korrow.legacy.Save", "")
    assert(rawget(m, "level") == nil and m.level == 7)
    pb.option("auto_default_values")
    assert(pb.decode("korrow.modern.Bag", "").coins == 0)

    pb.option("decode_default_array")
    pb.option("decode_default_message")
    local b = pb.decode("korrow.modern.Bag", "")
    assert(type(b.numbers) == "table" and #b.numbers == 0 and b.main and b.main.count == 0 and b.gift == nil)
    pb.option("no_decode_default_array")
    pb.option("no_decode_default_message")

    assert(pb.encode("korrow.modern.Item", { count = 0 }) == "")
    pb.option("encode_default_values")
    assert(pb.encode("korrow.modern.Item", { count = 0 }) == "\16\0")
    pb.option("no_encode_default_values")

    assert(pb.encode("korrow.modern.Shuffled", { a = 1, b = 2 }) == "\16\2\8\1")   -- declaration order
    pb.option("encode_order")
    assert(pb.encode("korrow.modern.Shuffled", { a = 1, b = 2 }) == "\8\1\16\2")
    pb.option("no_encode_order")
    assert(not pcall(pb.option, "no_such_option"))
  )lua"));
}

// Setting a hook does not turn hooks on; decode and encode have separate switches.
TEST_F(PbModuleTest, HooksOnDecodeAndEncode) {
  // A decode hook may change the table it is given and return nothing, or return a value that
  // takes the table's place: the item { id = "z", count = 1 } becomes "z1" inside its bag. pb.hook
  // returns the hook that was set before, and passing nil removes it, whereas leaving the argument
  // out just asks. An encode hook's result is what gets written. An error raised in a hook comes
  // out of the encode call, where pcall can catch it.
  ASSERT_TRUE(Run(R"lua(
    local bytes = pb.encode("korrow.modern.Item", { id = "a", count = 2 })
    assert(pb.hook("korrow.modern.Item", function(t) t.seen = true end) == nil)
    assert(pb.decode("korrow.modern.Item", bytes).seen == nil)   -- hooks run only when enabled
    pb.option("enable_hooks")
    assert(pb.decode("korrow.modern.Item", bytes).seen == true)
    pb.hook("korrow.modern.Item", function(t) return t.id .. t.count end)
    local bag = pb.decode("korrow.modern.Bag", pb.encode("korrow.modern.Bag", { items = { { id = "z", count = 1 } } }))
    assert(bag.items[1] == "z1")                                 -- nested messages too, replaced by the result
    local old = pb.hook("korrow.modern.Item", nil)
    assert(type(old) == "function" and pb.hook("korrow.modern.Item") == nil)
    pb.option("disable_hooks")

    pb.encode_hook("korrow.modern.Item", function(v) return { id = v.id:upper(), count = v.count } end)
    assert(pb.encode("korrow.modern.Item", { id = "a", count = 2 }) == bytes)   -- off by default
    pb.option("enable_enchooks")
    assert(pb.decode("korrow.modern.Item", pb.encode("korrow.modern.Item", { id = "a" })).id == "A")
    pb.encode_hook("korrow.modern.Item", function() error("refused") end)
    local ok, err = pcall(pb.encode, "korrow.modern.Item", {})
    assert(not ok and err:find("refused", 1, true), err)
    pb.option("disable_enchooks")
  )lua"));
}

// A hook that clears or loads types while a call still reads them: the call finishes with
// the types it began with (the sanitizer tree sees any use of freed ones), and the change
// holds once it is over.
TEST_F(PbModuleTest, HooksThatClearOrLoadTypesMidCall) {
  // Each action runs under each call, twelve pairs in all. The hook acts the first time it fires,
  // when further items, the map value, main or gift are still to be read with types that were just
  // cleared or replaced. In the unpack call, 6 is the number of the field `named`. The hook
  // returns nothing, so the values stay as they were and the encoding can be compared with the
  // earlier bytes. Clearing and loading at the end gives the next pair the full set again.
  ASSERT_TRUE(Run(R"lua(
    local bag = { coins = 3, owner = "o", items = { { id = "a", count = 1 }, { id = "b" }, { id = "c" } },
                  named = { k = { id = "n", count = 2 } }, main = { id = "m" }, gift = { id = "g" } }
    local bytes = pb.encode("korrow.modern.Bag", bag)
    local actions = {
      -- what it does, whether the outer and the nested types are there after the call
      { "clear all", function() pb.clear() end, false, false },
      { "clear the nested type", function() pb.clear("korrow.modern.Item") end, true, false },
      { "clear the outer type", function() pb.clear("korrow.modern.Bag") end, false, true },
      { "load the types again", function() assert(pb.load(descriptors)) end, true, true },
    }
    local calls = {
      decode = function() local b = pb.decode("korrow.modern.Bag", bytes); return b.items, b.named, b.main, b.gift end,
      unpack = function()
        local items, named, main, gift = pb.unpack(bytes, "korrow.modern.Bag", "items", 6, "main", "gift")
        return items, named, main, gift
      end,
      encode = function()
        local again = pb.encode("korrow.modern.Bag", bag)
        assert(again == bytes, "the encoding changed")
        return bag.items, bag.named, bag.main, bag.gift
      end,
    }
    for _, action in ipairs(actions) do
      for call, run in pairs(calls) do
        local what = action[1] .. " in a hook under " .. call
        local fired = 0
        local hook = function() fired = fired + 1; if fired == 1 then action[2]() end end
        pb.option("enable_hooks"); pb.option("enable_enchooks")
        if call == "encode" then pb.encode_hook("korrow.modern.Item", hook) else pb.hook("korrow.modern.Item", hook) end
        local ok, items, named, main, gift = pcall(run)
        assert(ok, what .. ": " .. tostring(items))
        assert(fired >= 1, what .. ": the hook did not run")
        assert(#items == 3 and items[3].id == "c" and named.k.count == 2 and main.id == "m" and gift.id == "g", what)
        assert((pb.type("korrow.modern.Bag") ~= nil) == action[3] and (pb.type("korrow.modern.Item") ~= nil) == action[4],
               what .. ": the change did not hold")
        pb.option("disable_hooks"); pb.option("disable_enchooks")
        pb.clear(); assert(pb.load(descriptors))
      end
    end
  )lua"));
}

// An encode hook that encodes into the buffer its outer call is writing, enough to move the
// buffer's bytes: the outer message comes out whole, as without the hook.
TEST_F(PbModuleTest, AHookEncodingIntoTheBufferInUse) {
  // The reference bytes are made before the hook exists. The hook fires for the nested encode as
  // well, so the flag `inner` stops it from calling itself without end. The nested message is over
  // 100000 bytes and goes into the same buffer while the bag is half written; the result must
  // equal the plain encoding, so none of those bytes may stay in it. Two items make this happen
  // twice within one call.
  ASSERT_TRUE(Run(R"lua(
    local bag = { coins = 3, items = { { id = "a" }, { id = "b" } }, owner = string.rep("o", 100) }
    local plain = pb.encode("korrow.modern.Bag", bag)
    local buffer = require("pb.buffer").new()
    local inner = false
    pb.encode_hook("korrow.modern.Item", function()
      if inner then return end
      inner = true
      pb.encode("korrow.modern.Item", { id = string.rep("x", 100000) }, buffer)
      inner = false
    end)
    pb.option("enable_enchooks")
    pb.encode("korrow.modern.Bag", bag, buffer)
    pb.option("disable_enchooks")
    assert(buffer:result() == plain)
  )lua"));
}

// Hooks that call the codec on their own type: the nested calls count into one depth limit
// and stop with the codec's error, and the next call counts from zero again (a friends chain
// 90 deep decodes).
TEST_F(PbModuleTest, HooksCallingTheCodecOnTheirOwnTypeStopAtTheDepthLimit) {
  // Two cases go through a Bag and an Item for each run of the hook and two through an Item alone,
  // so the runs before the stop are held to a range, 20 to 51, and not to one figure. Afterwards
  // the hook is removed and the same call must succeed. The chain then needs 90 levels at once,
  // which would fail if the failed call had left its depth counted. Its innermost save is "0",
  // reached after 90 steps through friends.
  ASSERT_TRUE(Run(R"lua(
    local item = pb.encode("korrow.modern.Item", { id = "a" })
    local bag = pb.encode("korrow.modern.Bag", { items = { { id = "a" } } })
    local chain = { name = "0" }
    for i = 1, 90 do chain = { name = tostring(i), friends = { chain } } end
    local deep = pb.encode("korrow.legacy.Save", chain)
    local cases = {
      -- which hook, the switch, what the hook does, the call
      { "encode_hook", "enable_enchooks", function(v) pb.encode("korrow.modern.Item", v) end,
        function() return pb.encode("korrow.modern.Item", { id = "a" }) end },
      { "hook", "enable_hooks", function() return pb.decode("korrow.modern.Item", item) end,
        function() return pb.decode("korrow.modern.Item", item) end },
      { "hook", "enable_hooks", function() return pb.decode("korrow.modern.Bag", bag) end,
        function() return pb.decode("korrow.modern.Bag", bag) end },
      { "encode_hook", "enable_enchooks", function() pb.pack("korrow.modern.Bag", 1, "o", "RED", {}, { { id = "a" } }) end,
        function() return pb.pack("korrow.modern.Bag", 1, "o", "RED", {}, { { id = "a" } }) end },
    }
    for n, case in ipairs(cases) do
      local levels = 0
      pb[case[1]]("korrow.modern.Item", function(...) levels = levels + 1; return case[3](...) end)
      pb.option(case[2])
      local ok, err = pcall(case[4])
      assert(not ok and err:find("nested too deeply", 1, true), n .. ": " .. tostring(err))
      assert(levels >= 20 and levels <= 51, n .. ": " .. levels .. " levels")
      pb[case[1]]("korrow.modern.Item", nil)
      assert(case[4](), n)
      local save = pb.decode("korrow.legacy.Save", deep)
      for _ = 1, 90 do save = save.friends[1] end
      assert(save.name == "0", n)
    end
    pb.option("disable_hooks"); pb.option("disable_enchooks")
  )lua"));
}

// Refuses to grow any block once `left` more allocations have been made (-1: no limit).
struct Starved {
  // The allocator Lua used before, which does the real work. Blocks handed out before the switch
  // came from it, so it must be the one to resize and free them.
  lua_Alloc original = nullptr;
  // The pointer that belongs to that allocator and has to be passed back to it unchanged.
  void* data = nullptr;
  // Starts without a limit, so putting the allocator in place changes nothing until a test sets a
  // count.
  long left = -1;
  // Lua takes a plain function pointer, so this is static and gets its object through the pointer
  // that was given to lua_setallocf.
  static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    auto& s = *static_cast<Starved*>(self);
    // Frees and shrinks pass without being counted, so Lua can still release memory while it is
    // starved. A null block has to be tested by itself, because oldSize then holds a code for the
    // kind of object and not a size.
    if (newSize > 0 && (!block || newSize > oldSize) && s.left >= 0) {
      // The count stays at 0 after a refusal. Lua answers a failed allocation with a full
      // collection and a second try, which must fail too, and counting on down would reach -1 and
      // lift the limit.
      if (s.left == 0) return nullptr;
      // With left = 2, two allocations succeed and the third is refused.
      --s.left;
    }
    return s.original(s.data, block, oldSize, newSize);
  }
};

// Out of memory inside a codec call, at each of its allocations in turn: an error that jumps
// past the call's C++ clean-up. The call still lets go of its types, so a type loaded again
// afterwards is read by its new fields (a hold left behind kept the old ones).
TEST_F(PbModuleTest, OutOfMemoryMidCallLetsGoOfTheTypes) {
  // Prepares what the starved calls need while memory is still plentiful: the encoded bag, the
  // four calls and, for the check at the end, a set in which Item's count is a string. The pcall
  // inside Attempt turns a memory error into an ordinary pair of results for the C++ loop.
  ASSERT_TRUE(Run(R"lua(
    assert(pb.load(descriptorTypes))
    local set = pb.decode(".google.protobuf.FileDescriptorSet", descriptors)
    for _, file in ipairs(set.file) do
      for _, message in ipairs(file.message_type) do
        for _, field in ipairs(message.field) do
          if message.name == "Item" and field.name == "count" then field.type = "TYPE_STRING" end
        end
      end
    end
    changed = pb.encode(".google.protobuf.FileDescriptorSet", set)
    local bag = pb.encode("korrow.modern.Bag", { coins = 3, owner = "o", items = { { id = "a", count = 1 }, { id = "b" } },
                                                 named = { k = { id = "n" } }, main = { id = "m" } })
    local calls = {
      decode = function() return pb.decode("korrow.modern.Bag", bag) end,
      encode = function() return pb.encode("korrow.modern.Bag", { items = { { id = "a", count = 1 } }, named = { k = { id = "n" } } }) end,
      pack = function() return pb.pack("korrow.modern.Bag", 1, "o", "GREEN", { 1, 2 }, { { id = "a" } }) end,
      unpack = function() return pb.unpack(bag, "korrow.modern.Bag") end,
    }
    function Attempt(name) return pcall(calls[name]) end
  )lua"));
  lua_State* L = lua.L();
  Starved starved;
  starved.original = lua_getallocf(L, &starved.data);
  // Lua keeps the address of `starved`, so the object has to stay in place for as long as this
  // allocator is set.
  lua_setallocf(L, Starved::Allocate, &starved);
  for (const char* call : {"decode", "encode", "pack", "unpack"}) {
    int failures = 0;
    // Each round allows one more allocation than the last, so the error strikes at the first one,
    // then the second, and so on until the call gets through. The upper bound just keeps the loop
    // from running on if it never does.
    for (long allowed = 0; allowed < 100000; ++allowed) {
      lua_getglobal(L, "Attempt");
      lua_pushstring(L, call);
      // The limit is set after the function and its argument are pushed, because lua_pushstring
      // may allocate and an error outside a protected call would end the program through Lua's
      // panic handler.
      starved.left = allowed;
      // Two results are asked for, so the stack has the same shape whether the call fails or, like
      // unpack, returns many values.
      const int status = lua_pcall(L, 1, 2, 0);
      // Lifted at once, so that the checks below and the next round's setup do not run out of
      // memory themselves.
      starved.left = -1;
      // The memory error is caught by the pcall inside Attempt, so the outer call has to end
      // normally.
      ASSERT_EQ(status, LUA_OK) << call << ": " << lua_tostring(L, -1);
      // Index -2 is the boolean from the inner pcall; -1 is the error message, or the call's first
      // value when it succeeded.
      const bool done = lua_toboolean(L, -2) != 0;
      if (!done) {
        ++failures;
        // The exact text matters: it shows that Lua's own memory error came through, and not some
        // other failure caused by a half-finished call.
        EXPECT_STREQ(lua_tostring(L, -1), "not enough memory") << call;
      }
      // Popped before the break as well, so that no round leaves values on the stack.
      lua_pop(L, 2);
      if (done) break;
    }
    // Guards the test itself: a call that got through at once would have tried none of the jumps
    // out of the codec that this test is about.
    EXPECT_GT(failures, 2) << call;
  }
  // Done before `starved` goes out of scope, since the Lua state lives on in the fixture and still
  // has to allocate and to free its memory when it closes.
  lua_setallocf(L, starved.original, starved.data);
  // "\18\1x" is field 2 as a string of one byte. Under the new types count is "x"; under the old
  // ones the field is a varint, and the same bytes would be a type mismatch.
  EXPECT_TRUE(Run(R"lua(
    assert(pb.load(changed))
    local item = pb.decode("korrow.modern.Item", "\18\1x")
    assert(item.count == "x", tostring(item.count))
  )lua"));
}

// pb.state(x) makes x current and returns the state it replaces, while pb.state() without an
// argument just returns the current one; an explicit nil asks for a fresh state. So `second` is
// the state that was fresh at the start. The types loaded there must survive the clear() made in
// the first, and a value that is no state is refused.
TEST_F(PbModuleTest, StatesHoldTheirOwnTypes) {
  ASSERT_TRUE(Run(R"lua(
    local loaded = pb.state(nil)          -- a fresh state takes over
    assert(pb.type("korrow.modern.Bag") == nil)
    assert(pb.load(descriptors))
    local second = pb.state(loaded)       -- back to the first
    assert(pb.type("korrow.modern.Bag") and pb.state() == loaded)
    pb.clear()
    assert(pb.state(second) == loaded and pb.type("korrow.modern.Bag"))
    assert(not pcall(pb.state, 5))
  )lua"));
}

// The field names the codec keeps per type go with their state, their types and clear():
// states made and dropped, types cleared and loaded again, leave the Lua heap as it was.
TEST_F(PbModuleTest, DroppedStatesAndClearedTypesLeaveNoNamesBehind) {
  // The first cycle runs before the measurement, so that what is set up once does not count as
  // growth. Collecting twice also frees objects that a finalizer kept alive through the first
  // pass. A limit of 4 KB over 100 cycles leaves about 41 bytes per cycle, so even a small
  // leftover from each would be noticed. The last line checks that the types still work after all
  // the switching.
  ASSERT_TRUE(Run(R"lua(
    local bag = { coins = 3, owner = "o", items = { { id = "a" } }, named = { k = { count = 1 } }, main = { id = "m" } }
    local function use() return pb.decode("korrow.modern.Bag", pb.encode("korrow.modern.Bag", bag)) end
    local function cycle()
      local old = pb.state(nil)
      assert(pb.load(descriptors)); use()
      pb.clear("korrow.modern.Item"); pb.clear("korrow.modern.Bag"); assert(pb.load(descriptors)); use()
      pb.clear(); assert(pb.load(descriptors)); use()
      pb.state(old)
      pb.clear(); assert(pb.load(descriptors)); use()
    end
    cycle()
    collectgarbage(); collectgarbage()
    local before = collectgarbage("count")
    for _ = 1, 100 do cycle() end
    collectgarbage(); collectgarbage()
    local grown = collectgarbage("count") - before
    assert(grown < 4, string.format("the Lua heap grew by %.1f KB", grown))
    assert(use().named.k.count == 1)
  )lua"));
}

// The set is decoded, altered as a table and encoded again, and pb.state(nil) comes after that:
// the old state is needed for the encoding, and the fresh one makes sure no type loaded earlier
// helps to resolve a name. The pattern "[^.]+$" keeps the part after the last dot, so
// ".korrow.legacy.Limits" becomes "Limits". With the field type removed as well, the loader has to
// find out from the type it resolves whether the field is an enum or a message. Level must still
// default to 7.
TEST_F(PbModuleTest, SetsFromOtherCompilersAndLoadOrder) {
  // The descriptor set re-made through pb itself: dependencies missing at first, and the
  // default text "nil" one compiler gives fields written with an inline option.
  ASSERT_TRUE(Run(R"lua(
    assert(pb.load(descriptorTypes))
    local set = pb.decode(".google.protobuf.FileDescriptorSet", descriptors)
    local legacy = set.file[1]
    assert(legacy.name == "legacy.proto")
    for _, message in ipairs(legacy.message_type) do
      for _, field in ipairs(message.field) do
        if field.options then field.default_value = "nil" end
      end
    end
    -- Relative type names and no field type beside them, as a compiler that resolves
    -- nothing writes them.
    for _, field in ipairs(legacy.message_type[2].field) do
      if field.type_name then
        field.type_name = field.type_name:match("[^.]+$")
        field.type = nil
      end
    end
    local bytes = pb.encode(".google.protobuf.FileDescriptorSet", set)
    pb.state(nil)
    assert(pb.load(bytes))
    local save = pb.decode("korrow.legacy.Save", pb.encode("korrow.legacy.Save", { name = "n", scores = { 1, 2 }, mode = "NORMAL", limits = { ok = true } }))
    assert(save.scores[2] == 2 and save.mode == "NORMAL" and save.limits.ok == true)
    assert(select(3, pb.field("korrow.legacy.Save", "limits")) == ".korrow.legacy.Limits")
    pb.option("use_default_values")
    assert(pb.decode("korrow.legacy.Save", "").level == 7)
    pb.option("auto_default_values")
  )lua"));
}

// The expected hex can be read piece by piece: 150 is the varint 96 01, "hi" has its length 02 in
// front, d and q are 4 and 8 bytes with the lowest first, f and F a float and a double, b one
// byte, and j and J zigzag, so -1 gives 1 and -2 gives 3. Together that makes 2 + 3 + 4 + 8 + 4 +
// 8 + 1 + 1 + 1 = 32 bytes.
TEST_F(PbModuleTest, BufferSliceAndConv) {
  // In "v(vs)" the bracketed part is 8, then 2 and "ab", four bytes, so a 4 goes in front of it. A
  // slice reads such a piece by entering it, which raises the level to 2; leave() goes back to
  // level 1 behind the piece, and here nothing is left. Entering "\5" fails because five bytes are
  // announced and none follow. The conv functions work on bits: encode_int32 keeps the low 32, so
  // 2^32 + 5 gives 5, and encode_float(1.0) gives the bit pattern 0x3F800000.
  ASSERT_TRUE(Run(R"lua(
    local buffer, slice, conv = require("pb.buffer"), require("pb.slice"), require("pb.conv")
    local b = buffer.new()
    b:pack("v", 150):pack("s", "hi"):pack("d q", 1, -1):pack("f F b", 0.5, 0.25, true):pack("j J", -1, -2)
    assert(b:tohex() == "96 01 02 68 69 01 00 00 00 FF FF FF FF FF FF FF FF 00 00 00 3F 00 00 00 00 00 00 D0 3F 01 01 03")
    assert(#b == 32 and b:len() == 32 and b:result(1, 2) == "\150\1")
    -- Nested pieces get their length in front.
    local nested = buffer():pack("v(vs)", 10, 8, "ab"):result()
    assert(nested == "\10\4\8\2ab", pb.tohex(nested))
    -- A message encoded into a buffer is appended.
    local m = buffer("\1")
    assert(pb.encode("korrow.modern.Item", { count = 1 }, m) == m and m:result() == "\1\16\1")
    assert(not pcall(b.pack, b, "z", 1))
    assert(b:reset():len() == 0)

    local s = slice.new(buffer():pack("v s v", 300, "abc", 7):result())
    assert(s:unpack("v") == 300 and s:unpack("s") == "abc" and s:unpack("v") == 7)
    assert(s:unpack("v") == nil)                                -- past the end
    s = slice.new(nested)
    assert(s:unpack("v") == 10)
    s:enter()                                                   -- into the length-delimited piece
    assert(s:level() == 2 and s:unpack("v") == 8 and s:unpack("s") == "ab")
    assert(select(2, s:leave()) == 1 and #s == 0)
    assert(s:unpack("@v", 1) == 10)                             -- back to the start
    assert(pb.decode("korrow.modern.Item", slice.new("\16\5")).count == 5)
    local short = slice.new("\5")
    assert(not pcall(short.enter, short))

    assert(conv.encode_sint32(-1) == 1 and conv.decode_sint32(3) == -2)
    assert(conv.encode_sint64(math.mininteger) == -1 and conv.decode_sint64(-1) == math.mininteger)
    assert(conv.encode_int32(2^32 + 5) == 5 and conv.encode_uint32(-1) == 4294967295 and conv.decode_int32(4294967295) == -1)
    assert(conv.encode_float(1.0) == 0x3F800000 and conv.decode_float(0x3F800000) == 1.0)
    assert(conv.decode_double(conv.encode_double(-2.5)) == -2.5)
  )lua"));
}

// dump writes its string arguments one after another. The appended "\8\4" is coins = 4 behind the
// coins = 3 of the bag, so a single decode of the file shows that both parts arrived and in which
// order. The zero byte and 255 in blob would be lost or changed if the file were handled as text.
TEST_F(PbModuleTest, IoReadsAndWritesFiles) {
  Testing::TempDir dir;
  lua.SetGlobal("dir", dir.path().string());
  // Files that cannot be opened give nil and a message with the path, while an argument of the
  // wrong type raises. The last read shows that such a refusal comes before the file is emptied
  // for writing.
  ASSERT_TRUE(Run(R"lua(
    local io_ = require("pb.io")
    local file = dir .. "/bag.bin"
    local bytes = pb.encode("korrow.modern.Bag", { coins = 3, blob = "\0\255" })
    assert(io_.dump(file, bytes, "\8\4") == true)
    local back = io_.read(file)
    assert(back == bytes .. "\8\4" and pb.decode("korrow.modern.Bag", back).coins == 4)   -- the last value wins
    local none, err = io_.read(dir .. "/none.bin")
    assert(none == nil and err:find("none.bin", 1, true))
    local ok, why = io_.dump(dir .. "/no/folder/x.bin", "x")
    assert(ok == nil and why:find("x.bin", 1, true))
    assert(not pcall(io_.dump, file, {}))
    assert(io_.read(file) == back)   -- a failed dump left the file as it was
  )lua"));
}

}  // namespace
