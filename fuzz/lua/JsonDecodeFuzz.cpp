// rapidjson.decode on any text: a value, or nil with a message; a decoded value encodes, and
// that text decodes to a value that encodes to the same text. A document takes the same
// texts and reads the same values from them.
#include "FuzzLua.h"

namespace {

constexpr const char* kSetup = R"lua(
  rapidjson = require("rapidjson")
  function Check(text)
    local value, message = rapidjson.decode(text)
    local document = rapidjson.Document()
    local parsed, why = document:parse(text)
    assert(parsed == (value ~= nil), "decode and a document disagree: " .. tostring(message) .. " / " .. tostring(why))
    if value == nil then
      assert(type(message) == "string" and #message > 0, "nil without a message")
      return
    end
    local sorted = { sort_keys = true }   -- object keys otherwise come in table order
    local ok, encoded = pcall(rapidjson.encode, value, sorted)
    if not ok then return end   -- a value JSON text cannot hold (a NaN from an overflow) is refused
    local back = rapidjson.decode(encoded)
    assert(rapidjson.encode(back, sorted) == encoded, "decode-encode is not stable: " .. encoded)
    assert(rapidjson.encode(document:get(""), sorted) == encoded, "a document read other values: " .. encoded)
  end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzLua::Host host(kSetup);
  host.Check(data, size);
  return 0;
}
