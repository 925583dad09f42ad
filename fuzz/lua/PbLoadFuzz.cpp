// pb.load on any bytes as a descriptor set: true, or false with the offset it reached, and
// never a crash; whatever types it took in can be listed, described, encoded and decoded
// (an error raised for a type that names a missing one is fine).
#include "FuzzLua.h"

namespace {

constexpr const char* kSetup = R"lua(
  pb = require("pb")
  function Check(bytes)
    pb.state(nil)
    local ok, offset = pb.load(bytes)
    assert(ok == true or (ok == false and math.type(offset) == "integer" and offset >= 0 and offset <= #bytes),
           "load: " .. tostring(ok) .. " " .. tostring(offset))
    local count = 0
    for name, _, kind in pb.types() do
      count = count + 1
      if count > 50 then break end
      assert(pb.type(name) == name)
      if kind ~= "enum" then
        for field in pb.fields(name) do assert(pb.field(name, field)) end
        pcall(pb.defaults, name)
        local decoded, message = pcall(pb.decode, name, "")
        if decoded then pcall(pb.encode, name, message) end
        pcall(pb.decode, name, "\8\1\18\1a\26\0")
      end
    end
  end
)lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzLua::Host host(kSetup);
  host.Check(data, size);
  return 0;
}
