// pb.decode on any bytes against fixed types (proto2 and proto3: enums, packed and plain
// lists, maps, oneofs, nested messages, extensions): it decodes or raises an error naming an
// offset; what it decodes encodes again, and that encoding keeps its length through another round.
#include <fstream>
#include <sstream>

#include "FuzzLua.h"

namespace {

constexpr const char* kSetup = R"lua(
  pb = require("pb")
  assert(pb.load(fixture))
  local names = { "korrow.modern.Bag", "korrow.legacy.Save", "korrow.legacy.Limits" }
  function Check(bytes)
    for _, name in ipairs(names) do
      local ok, message = pcall(pb.decode, name, bytes)
      if ok then
        -- Map entries come in table order, so only the length is sure to repeat.
        local again = pb.encode(name, message)
        assert(#pb.encode(name, pb.decode(name, again)) == #again, name .. ": a decoded message did not encode stably")
      else
        assert(type(message) == "string" and message:find("offset", 1, true), name .. ": " .. tostring(message))
      end
    end
  end
)lua";

std::string ReadTypes() {
  std::ifstream file(KORROW_FUZZ_PB_SET, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzLua::Host host(kSetup, ReadTypes());
  host.Check(data, size);
  return 0;
}
