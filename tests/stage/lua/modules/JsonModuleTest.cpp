// The "rapidjson" module, grouped as its functions are documented: encode and its options,
// decode, load and dump, null, array and object markings, Document, schemas.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ModuleTest.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

// Stores the module in the global json, which the scripts below use without a require of their
// own.
struct JsonModuleTest : LuaTest::ModuleTest {
  // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
  // constructor.
  JsonModuleTest() { EXPECT_TRUE(Run("json = require('rapidjson')")); }

  // Pastes the text between the parentheses of json.encode, so an expression may carry the options
  // as a second argument after a comma. An error comes back as text starting with "error: ", which
  // makes a failed comparison show the message and lets a test search for it.
  std::string Encoded(const std::string& expression) {
    if (!lua.Run("result = json.encode(" + expression + ")", "test")) return "error: " + lua.lastError();
    // The placeholder keeps a result that is not a string apart from an empty string.
    return lua.GetGlobal<std::string>("result").value_or("(no string)");
  }
};

TEST_F(JsonModuleTest, EncodeFollowsTheTableAndNumberRules) {
  // In { 1, 2, x = 3 } the positive length makes an array and x is dropped, while json.object({1,
  // 2}) drops both numeric keys and ends up empty. The float 2^63 is one past the largest integer,
  // so it keeps its fraction and prints as 9223372036854776000.0. A negative zero becomes the
  // integer 0 and loses its sign. The raw strings leave backslashes for Lua to read, and the
  // result shows that a slash is not escaped.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Arrays: a positive length, unless the marking says otherwise.
      {"{1, 2, 3}", "[1,2,3]"},
      {"{1, 2, x = 3}", "[1,2]"},
      {"json.array({})", "[]"},
      {"json.array()", "[]"},
      {"setmetatable({}, { __jsontype = 'array' })", "[]"},
      {"json.object({1, 2})", "{}"},
      // Objects: keys that are not strings are left out.
      {"{}", "{}"},
      {"json.object()", "{}"},
      {"{ x = 1, [5] = true, [true] = 2 }", R"({"x":1})"},
      {"{ a = { b = {} } }", R"({"a":{"b":{}}})"},
      // Integers stay integers; whole floats lose the fraction while an integer can hold them.
      {"{ 1, 1.0, -3.0, 2.5, 0.1, math.maxinteger, math.mininteger }",
       "[1,1,-3,2.5,0.1,9223372036854775807,-9223372036854775808]"},
      {"{ 1e300, 2^63, 1e21, 1e-7, -1.5e-10 }", "[1e300,9223372036854776000.0,1e21,1e-7,-1.5e-10]"},
      {"-0.0", "0"},
      // Scalars, null and escapes.
      {"nil", "null"},
      {"json.null", "null"},
      {"{ true, false, json.null }", "[true,false,null]"},
      {R"('a"b\\\n\1/')", R"("a\"b\\\n\u0001/")"},
      {"'caf\\u{e9}'", "\"café\""},
  };
  for (const auto& [expression, json] : cases) EXPECT_EQ(Encoded(expression), json) << expression;
}

TEST_F(JsonModuleTest, EncodeOptions) {
  // Lua gives no order for table keys, so the cases with several keys need sort_keys to have one
  // expected text. Pretty output indents by four spaces.
  EXPECT_EQ(Encoded("{ b = 1, a = { x = { 1, 2 } } }, { pretty = true, sort_keys = true }"),
            "{\n    \"a\": {\n        \"x\": [\n            1,\n            2\n        ]\n    },\n    \"b\": 1\n}");
  EXPECT_EQ(Encoded("{ c = 3, b = 2, a = 1, d = {} }, { sort_keys = true }"), R"({"a":1,"b":2,"c":3,"d":{}})");
  // The option affects only tables without a marking: list turns into an array, while the table
  // marked as an object stays one.
  EXPECT_EQ(Encoded("{ list = {}, marked = json.object() }, { empty_table_as_array = true, sort_keys = true }"),
            R"({"list":[],"marked":{}})");
  // A table holding only keys that are left out is not empty: still an object.
  EXPECT_EQ(Encoded("{ [true] = 1 }, { empty_table_as_array = true }"), "{}");
  // Three tables are nested here, so a limit of 3 just lets them through and the limit of 2 below
  // raises.
  EXPECT_EQ(Encoded("{ { { 1 } } }, { max_depth = 3 }"), "[[[1]]]");
  EXPECT_NE(Encoded("{ { { 1 } } }, { max_depth = 2 }").find("nested too deeply"), std::string::npos);
}

TEST_F(JsonModuleTest, EncodeRaisesOnValuesJsonCannotHold) {
  // A cycle is caught by the depth limit, which is why it gives the same message as deep nesting.
  // The messages are searched as plain text, not as Lua patterns. Calling encode with no argument
  // raises, although an explicit nil encodes as null, and a max_depth of 0 is refused.
  ASSERT_TRUE(Run(R"(
    local cyclic = {}; cyclic.self = cyclic
    local cases = {
      { { f = print }, "function" },
      { coroutine.create(print), "thread" },
      { io.stdout, "userdata" },
      { cyclic, "nested too deeply" },
      { { 0/0 }, "NaN or infinite" },
      { math.huge, "NaN or infinite" },
      { { x = -math.huge }, "NaN or infinite" },
    }
    for i, c in ipairs(cases) do
      local ok, err = pcall(json.encode, c[1])
      assert(not ok and err:find(c[2], 1, true), i .. ": " .. tostring(err))
    end
    assert(not pcall(json.encode, {}, { max_depth = 0 }))
    assert(not pcall(json.encode))
  )"));
}

TEST_F(JsonModuleTest, DecodeGivesLuaValuesAndMarksContainers) {
  // The value of big is 2^64 - 1, too large for a signed 64-bit integer, so it becomes a float,
  // and the nearest double is 2^64. The value of min just fits and stays an integer. A null is
  // kept as json.null, because assigning nil would drop the key. The long brackets leave the
  // escapes in the text for the JSON parser to read instead of Lua.
  ASSERT_TRUE(Run(R"(
    local v = json.decode([[{"a":[1,2.0,{"b":null}],"big":18446744073709551615,"min":-9223372036854775808,"s":"\u00e9\n","t":true}]])
    assert(math.type(v.a[1]) == "integer" and math.type(v.a[2]) == "float" and v.a[2] == 2)
    assert(v.a[3].b == json.null and v.t == true and v.s == "\u{e9}\n")
    assert(math.type(v.big) == "float" and v.big == 2^64)
    assert(math.type(v.min) == "integer" and v.min == math.mininteger)
    -- Decoded containers keep their kind, empty ones included.
    assert(json.encode(json.decode('{"e":[],"o":{}}'), { sort_keys = true }) == '{"e":[],"o":{}}')
    assert(json.isarray(json.decode('[]')) and json.isobject(json.decode('{}')))
    assert(json.decode('"text"') == "text" and json.decode(' 12 ') == 12 and json.decode('null') == json.null)
    -- Deep nesting does not exhaust the C stack.
    local deep = string.rep("[", 100000) .. string.rep("]", 100000)
    assert(type(json.decode(deep)) == "table")
  )"));
}

TEST_F(JsonModuleTest, RoundTripsKeepNullsEmptyContainersAndNesting) {
  // The keys in the text are already in sorted order, so encoding with sort_keys must give back
  // the same bytes. The null in the array keeps its slot, which is why the length is 4 and there
  // is no hole at index 3.
  ASSERT_TRUE(Run(R"(
    local text = '{"a":[1,2.5,null,"x"],"empty":[],"nested":{"deep":{"n":-3,"ok":true}},"none":{},"z":null}'
    local v = assert(json.decode(text))
    assert(v.a[3] == json.null and #v.a == 4 and v.z == json.null)
    assert(json.encode(v, { sort_keys = true }) == text, json.encode(v, { sort_keys = true }))
  )"));
}

TEST_F(JsonModuleTest, NumbersTheLibraryMisreadsDecodeAsTheirText) {
  // Each case holds the text, the value and a sign. The sign matters only for zeros, which compare
  // equal whatever their sign: 1 / v is positive infinity for 0.0 and negative infinity for -0.0.
  // The long number in the last case has 28 digits, so with e280 it is about 9.37e307 and still
  // fits a double; the 29 digits with e300 further down do not.
  ASSERT_TRUE(Run(R"lua(
    local cases = {
      { "[0e300]", 0.0, 1 }, { "[-0e300]", 0.0, -1 }, { "[0.000e310]", 0.0, 1 }, { "[0E+25]", 0.0, 1 },
      { "[0e-400]", 0.0, 1 }, { "[1e300]", 1e300, 1 }, { "[-2.5e-3]", -2.5e-3, -1 }, { "[10e22]", 1e23, 1 },
      { "[9372036815444674407370955161e280]", 9.372036815444674e307, 1 },
    }
    for i, c in ipairs(cases) do
      local v = json.decode(c[1])[1]
      assert(v == c[2] and (v ~= 0 or 1 / v == c[3] * math.huge), i .. ": " .. c[1] .. " gave " .. tostring(v))
    end
    -- Past the largest double: refused, as a shorter number past it is.
    for _, text in ipairs({ "[93720368154446744073709551611e300]", "[1e400]" }) do
      local v, err = json.decode(text)
      assert(v == nil and err == "Number too big to be stored in double.", text .. ": " .. tostring(v) .. " " .. tostring(err))
    end
  )lua"));
}

// A document reads numbers by the rule decode() follows: the same values of the same kind,
// and the same refusal past the largest double.
TEST_F(JsonModuleTest, DocumentsReadNumbersAsDecodeDoes) {
  // Each number is read in three ways: by decode, by a Document made from the text, and by parse
  // on an empty Document. The value, the integer or float kind and the sign of a zero must agree
  // in all three. A number that is too big is reported differently by each: decode returns nil and
  // a message, parse returns false and a message with the position, and the constructors raise.
  // The raw string needs its own delimiter because the script contains a closing parenthesis
  // followed by a quote.
  ASSERT_TRUE(Run(R"lua(
    local cases = {  -- text, value, math.type
      { "7", 7, "integer" }, { "-0", 0, "integer" }, { "9223372036854775807", math.maxinteger, "integer" },
      { "-9223372036854775808", math.mininteger, "integer" },
      { "9223372036854775808", 9223372036854775808.0, "float" },
      { "18446744073709551616", 18446744073709551616.0, "float" },
      { "1.5", 1.5, "float" }, { "-0.0", -0.0, "float" }, { "1E2", 100.0, "float" }, { "10e22", 1e23, "float" },
      { "0e300", 0.0, "float" }, { "-0e300", -0.0, "float" }, { "0e-400", 0.0, "float" },
      { "9372036815444674407370955161e280", 9.372036815444674e307, "float" },
    }
    for i, c in ipairs(cases) do
      local text = "[" .. c[1] .. "]"
      local decoded = json.decode(text)[1]
      local document = json.Document(text):get("/0")
      local parsed = json.Document()
      assert(parsed:parse(text) == true)
      for _, v in ipairs({ decoded, document, parsed:get("/0") }) do
        assert(v == c[2] and math.type(v) == c[3] and (v ~= 0 or 1 / v == 1 / c[2]),
               i .. ": " .. c[1] .. " gave " .. tostring(v) .. " (" .. tostring(math.type(v)) .. ")")
      end
    end
    for _, text in ipairs({ "[1e400]", '{"a":-1e400}', "[93720368154446744073709551611e300]" }) do
      local v, err = json.decode(text)
      assert(v == nil and err == "Number too big to be stored in double.", text .. ": " .. tostring(err))
      local ok, why = json.Document():parse(text)
      assert(ok == false and why:find("Number too big to be stored in double. (at ", 1, true), text .. ": " .. tostring(why))
      local made, raised = pcall(json.Document, text)
      assert(not made and raised:find("Number too big", 1, true), tostring(raised))
      assert(not pcall(json.SchemaDocument, text))
    end
    -- A failed parse leaves a null document.
    local doc = json.Document("[1]")
    assert(doc:parse("[2e999]") == false and doc:stringify() == "null")
  )lua"));
}

TEST_F(JsonModuleTest, DecodeOfInvalidTextGivesNilAndTheParsersMessage) {
  // The third result is an offset counted from 0. It points at the place where parsing stopped,
  // after any blanks: in '{"a" 1}' that is the 1 at offset 5, and for "[1," it is the end of the
  // text, 3. Bad text is reported through the results, whereas an argument that is not a string
  // raises, even the number 42, which Lua would often accept as text.
  ASSERT_TRUE(Run(R"(
    local cases = {
      { "", "The document is empty.", 0 },
      { "  ", "The document is empty.", 2 },
      { "[1,", "Invalid value.", 3 },
      { '{"a" 1}', "Missing a colon after a name of object member.", 5 },
      { "[1] x", "The document root must not be followed by other values.", 4 },
      { "[1\0]", "Missing a comma or ']' after an array element.", 2 },
      { "1e400", "Number too big to be stored in double.", 0 },
    }
    for i, c in ipairs(cases) do
      local v, err, offset = json.decode(c[1])
      assert(v == nil and err == c[2] and offset == c[3], i .. ": " .. tostring(err) .. " " .. tostring(offset))
    end
    -- Anything but text raises.
    for _, bad in ipairs({ 42, {}, true }) do assert(not pcall(json.decode, bad)) end
    assert(not pcall(json.decode))
  )"));
}

TEST_F(JsonModuleTest, LoadAndDumpFiles) {
  Testing::TempDir dir;
  lua.SetGlobal("dir", dir.path().string());
  // The text breaks off after the colon, so the file can be read but not parsed, which gives a
  // different error from the missing file.
  Testing::WriteFile(dir / "broken.json", "{\"a\":");
  // Two kinds of failure are kept apart. A value that cannot be encoded raises, and the earlier
  // save is still there to be loaded. Trouble with the file is returned instead: nil and a message
  // from load, false and a message from dump, with the file's name in it. Missing folders are not
  // created by dump.
  ASSERT_TRUE(Run(R"(
    local file = dir .. "/save.json"
    assert(json.dump({ level = 3, coins = { 1, 2 } }, file, { sort_keys = true }) == true)
    local f = io.open(file); local text = f:read("a"); f:close()
    assert(text == '{"coins":[1,2],"level":3}', text)
    local back = json.load(file)
    assert(back.level == 3 and back.coins[2] == 2)
    assert(json.dump({ x = 1 }, dir .. "/pretty.json", { pretty = true }))
    assert(json.load(dir .. "/pretty.json").x == 1)

    -- A value that cannot be encoded raises before the file is touched.
    assert(not pcall(json.dump, { print }, file))
    assert(json.load(file).level == 3)

    local v, err = json.load(dir .. "/missing.json")
    assert(v == nil and err:find("missing.json", 1, true), err)
    v, err = json.load(dir .. "/broken.json")
    assert(v == nil and err == "Invalid value.", err)
    local ok, why = json.dump({}, dir .. "/no/such/folder/x.json")
    assert(ok == false and why:find("x.json", 1, true), why)
  )"));
}

TEST_F(JsonModuleTest, MarkingsAndTheirTests) {
  // Marking works in place and returns the same table. When the table has its own metatable, the
  // mark is stored there, so other tables that share the metatable take it on too. Decoded tables
  // behave differently: marking a as an object leaves b an array. An unmarked empty table counts
  // as an object, in line with how it is encoded, and the string "[]" is neither kind because the
  // tests look at the value and do not parse it.
  ASSERT_TRUE(Run(R"(
    -- A table with a metatable of its own keeps it and gains __jsontype.
    local mt = { __index = { kind = "own" } }
    local t = setmetatable({}, mt)
    assert(json.array(t) == t and getmetatable(t) == mt and mt.__jsontype == "array" and t.kind == "own")
    assert(json.encode(t) == "[]")
    -- Re-marking a decoded table changes that table only.
    local a, b = json.decode("[]"), json.decode("[]")
    json.object(a)
    assert(json.encode(a) == "{}" and json.encode(b) == "[]")
    assert(not pcall(json.array, 5))

    local cases = {
      { {1, 2}, true, false }, { {}, false, true }, { { x = 1 }, false, true },
      { json.array(), true, false }, { json.object({ 1 }), false, true },
      { "[]", false, false }, { 5, false, false }, { nil, false, false },
    }
    for i, c in ipairs(cases) do
      assert(json.isarray(c[1]) == c[2] and json.isobject(c[1]) == c[3], i)
    end
  )"));
}

TEST_F(JsonModuleTest, DocumentParsesStringifiesAndAddressesByPointer) {
  Testing::TempDir dir;
  lua.SetGlobal("dir", dir.path().string());
  // A pointer that leads through a string, such as /a/0/zz, finds nothing and gives nil, but one
  // without a leading slash raises. The document keeps its members in the order they were added,
  // so the expected text needs no sorting and b comes last. Bad text makes parse return false with
  // a message, while the constructor raises on it. A Document can start from a Lua table or from
  // text, and one made from nothing holds null.
  ASSERT_TRUE(Run(R"(
    local doc = json.Document()
    assert(doc:parse('{"a":["apple","air"],"n":{"x":1.5}}') == true)
    assert(doc:get("/a/1") == "air" and doc:get("/n/x") == 1.5)
    assert(doc:get("/a/0/zz") == nil and doc:get("/missing", "fallback") == "fallback")
    assert(json.isarray(doc:get("/a")))
    doc:set("/a/-", "ant")                -- "-" appends to an array
    doc:set("/b/c", { k = "v" })          -- the objects on the way are made
    assert(doc:stringify() == '{"a":["apple","air","ant"],"n":{"x":1.5},"b":{"c":{"k":"v"}}}', doc:stringify())
    assert(doc:stringify({ pretty = true }):find('\n    "a": [', 1, true))

    local ok, err = doc:parse("{bad")
    assert(ok == false and err:find("Missing a name for object member.", 1, true), err)
    assert(not pcall(doc.get, doc, "no slash"))
    assert(not pcall(doc.set, doc, "/f", print))

    local file = dir .. "/doc.json"
    assert(json.Document({ list = { 1, 2 } }):save(file) == true)
    local loaded = json.Document()
    assert(loaded:parseFile(file) == true and loaded:get("/list/1") == 2)
    ok, err = loaded:parseFile(dir .. "/none.json")
    assert(ok == false and err:find("none.json", 1, true))
    assert(json.Document('[1,2]'):get("/1") == 2)
    assert(not pcall(json.Document, "[1,"))
    assert(json.Document():stringify() == "null")
  )"));
}

TEST_F(JsonModuleTest, SchemaValidatorChecksDocumentsAndValues) {
  // The same schema is built from text, from a Document and from a decoded table, and the three
  // must behave alike. The validator takes Lua tables as well as Documents. A failure returns
  // false and a report that names the broken keyword and, where a member is at fault, its place:
  // an age of -1 gives "minimum" at #/age. In the last check, pcall needs the method and its
  // object as separate arguments, so one validator supplies the function and a second is passed as
  // self; the table holding a function then raises.
  ASSERT_TRUE(Run(R"(
    local schemaText = '{"type":"object","properties":{"age":{"type":"integer","minimum":0},' ..
                       '"name":{"type":"string"}},"required":["age"]}'
    local fromText = json.SchemaDocument(schemaText)
    local fromDocument = json.SchemaDocument(json.Document(schemaText))
    local fromTable = json.SchemaDocument(json.decode(schemaText))
    for _, schema in ipairs({ fromText, fromDocument, fromTable }) do
      local validator = json.SchemaValidator(schema)
      assert(validator:validate({ age = 5, name = "x" }) == true)
      local ok, why = validator:validate({ age = -1 })
      assert(ok == false and why:find('"minimum"', 1, true) and why:find("#/age", 1, true), why)
      ok, why = validator:validate(json.Document('{"name":"x"}'))
      assert(ok == false and why:find('"required"', 1, true), why)
      ok, why = validator:validate({ age = 1, name = 7 })
      assert(ok == false and why:find('"type"', 1, true) and why:find("#/name", 1, true), why)
      -- A failure leaves the validator ready for the next document.
      assert(validator:validate(json.Document('{"age":2}')) == true)
    end
    assert(not pcall(json.SchemaDocument, "{"))
    assert(not pcall(json.SchemaValidator, {}))
    assert(not pcall(json.SchemaValidator(fromText).validate, json.SchemaValidator(fromText), { f = print }))
  )"));
}

}  // namespace
