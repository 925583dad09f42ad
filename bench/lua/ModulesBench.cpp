// The script modules beside their references on the same data in the same run: a 1 MB JSON
// save decoded and encoded by "rapidjson" and by the lua-cjson module, and a 40-field
// protobuf message encoded and decoded by "pb" from Lua and by libprotobuf's generated C++.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/support/BenchResults.h"
#include "profile.pb.h"  // generated from proto/profile.proto
#include "stage/log/Log.h"
#include "stage/lua/Modules.h"
#include "stage/lua/State.h"

// Declared by hand with C linkage, so that the name links to the C library's entry point. The
// signature is that of a lua_CFunction, which is what lets it be preloaded as a module.
extern "C" int luaopen_cjson(lua_State* L);

namespace {

constexpr int kRepetitions = 9;  // medians of interleaved runs

// A save of the kind the game keeps: settings, per-level records, an inventory, a history.
constexpr const char* kMakeSave = R"(
  local levels, history = {}, {}
  for i = 1, 5600 do
    levels[i] = { id = i, stars = i % 4, best = i * 37 % 10000, time = i * 1.25, cleared = i % 3 ~= 0,
                  aids = { hammer = i % 2, shuffle = i % 5, undo = 0 }, name = "level_" .. i }
  end
  for i = 1, 7000 do history[i] = { at = 1700000000 + i * 60, kind = "play", level = i % 5600 + 1, score = i * 13 } end
  save = { version = 3, player = { name = "Ada", coins = 123456, vip = true, volume = 0.8 }, levels = levels,
           inventory = { hammer = 4, shuffle = 2, undo = 9, hint = 0 }, history = history }
  saveText = cjson.encode(save)
)";

// Lua looks up globals when a function is called, not when it is defined. That is why both
// fixtures can run this script though neither sets all of rapidjson, cjson and pb: the functions
// whose module is absent are defined there but not called.
constexpr const char* kRoundTrips = R"(
  function RapidRoundTrip(text) return rapidjson.encode(rapidjson.decode(text)) end
  function CjsonRoundTrip(text) return cjson.encode(cjson.decode(text)) end
  function PbRoundTrip(message) return pb.decode("korrow.bench.Profile", pb.encode("korrow.bench.Profile", message)) end
  function PbEncode(message) return pb.encode("korrow.bench.Profile", message) end
  function PbDecode(bytes) return pb.decode("korrow.bench.Profile", bytes) end
)";

// FillProfile sets the same values in C++, so a change here needs the same change there, or the
// two sides no longer encode equal messages. The raw string leaves the escapes in `token` to Lua,
// which reads them as decimal byte values, eight bytes in all.
constexpr const char* kMakeProfile = R"(
  profile = {
    id = 90071992547409, name = "Ada Lovelace", nickname = "ada", country = "GB", language = "en", level = 412,
    stars = 1100, coins = 5000000000, gems = 1200, lives = 5, hammers = 3, shuffles = 7, undos = 2, hints = 11,
    vip = true, muted = false, notifications = true, tier = "GOLD", playtime = 5123.75, volume = 0.5, streak = 12,
    best_streak = 40, balance = -250, created_at = 1690000000, last_seen = 1703400000, avatar = "avatars/owl.png",
    frame = "frames/gold.png", device = "Pixel 7", platform = "android", version = "2.14.0",
    unlocked_levels = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }, badges = { "first_win", "streak_10", "collector" },
    stats = { wins = 380, losses = 32, rating = 1820.5 },
    seasons = { { wins = 90, losses = 9, rating = 1500 }, { wins = 120, losses = 11, rating = 1650.25 } },
    inventory = { hammer = 3, shuffle = 7, undo = 2 }, token = "\1\2\3\4\5\6\7\8", checksum = 3735928559,
    friends = 28, invites = 4, referrer = "campaign-winter",
  }
)";

// Each module's benchmarks run in a state of their own, so that the live save of the JSON ones
// does not tax the collector the protobuf ones run beside.
struct JsonFixture {
  // The order matters: the modules are registered before `require` asks for them, and the `cjson`
  // global exists before kMakeSave encodes with it. The && chain stops at the first script that
  // fails and leaves `ok` false.
  JsonFixture() {
    Stage::Lua::RegisterBuiltinModules(lua);
    lua.Preload("cjson", luaopen_cjson);
    ok = lua.Run("rapidjson = require('rapidjson'); cjson = require('cjson')", "bench") &&
         lua.Run(kMakeSave, "bench") && lua.Run(kRoundTrips, "bench");
    // The text is copied out to C++ so that both round trips start from the same bytes. If the
    // global is absent the string is empty, which the size check in JsonRoundTrip rejects.
    saveText = lua.GetGlobal<std::string>("saveText").value_or("");
  }
  Stage::Lua::State lua;
  bool ok = false;
  std::string saveText;
};

// Holds the `profile` table for encoding and `profileBytes`, the same profile already encoded, for
// decoding. Both are made once, outside the timed loops.
struct PbFixture {
  PbFixture() {
    Stage::Lua::RegisterBuiltinModules(lua);
    ok = lua.Run("pb = require('pb')", "bench") && lua.Run(kRoundTrips, "bench") && lua.Run(kMakeProfile, "bench");
    // The descriptor set is binary data, so it is read without newline translation and handed to
    // Lua as one string.
    std::ifstream set(KORROW_BENCH_PROFILE_SET, std::ios::binary);
    std::ostringstream bytes;
    bytes << set.rdbuf();
    lua.SetGlobal("descriptors", bytes.str());
    // The descriptors must be loaded before pb can find the message type by name. The assert turns
    // a failed load into a Lua error, so Run reports it and `ok` becomes false.
    ok = ok &&
         lua.Run("assert(pb.load(descriptors)); profileBytes = pb.encode('korrow.bench.Profile', profile)", "bench");
  }
  Stage::Lua::State lua;
  bool ok = false;
};

// Built on the first call and shared from then on, so repeated runs of the JSON benchmarks do not
// make the save again. JsonRoundTrip calls it before its loop, which keeps the building out of the
// timing.
JsonFixture& Json() {
  static JsonFixture fixture;
  return fixture;
}

PbFixture& Pb() {
  static PbFixture fixture;
  return fixture;
}

// Both JSON benchmarks come through here and differ just in the Lua function they name, so the
// cost of pushing the text and calling is the same for both.
void JsonRoundTrip(benchmark::State& state, const char* function) {
  JsonFixture& f = Json();
  // Guards the "1 MB" in the printed label: a save under 1,000,000 bytes is refused, as is the
  // empty one a failed fixture leaves.
  if (!f.ok || f.saveText.size() < 1000000) {
    state.SkipWithError("the benchmark save could not be made");
    return;
  }
  lua_State* L = f.lua.L();
  for (auto _ : state) {
    lua_getglobal(L, function);
    // Passes the length explicitly and makes a Lua string from the whole text on each pass, so
    // that copy is part of the measured time for both modules.
    lua_pushlstring(L, f.saveText.data(), f.saveText.size());
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
      // The message is read before the pop, because the pointer belongs to the string on the Lua
      // stack and may not outlive it there.
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      return;
    }
    // The call leaves one result. Without this pop the stack would grow by a slot per iteration
    // and the encoded texts would stay reachable by the collector.
    lua_pop(L, 1);
  }
  // Counts the input text once per round trip, not the output as well: 100 iterations over
  // 1,200,000 bytes count as 120,000,000. The cast keeps the product in signed 64 bits.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.saveText.size()));
}

void BM_Korrow_Json_SaveDecodeEncode(benchmark::State& state) { JsonRoundTrip(state, "RapidRoundTrip"); }
void BM_Reference_Cjson_SaveDecodeEncode(benchmark::State& state) { JsonRoundTrip(state, "CjsonRoundTrip"); }

// Calls the global Lua function with the global `argument`, once per iteration.
void PbCall(benchmark::State& state, const char* function, const char* argument) {
  PbFixture& f = Pb();
  lua_State* L = f.lua.L();
  if (!f.ok) {
    state.SkipWithError("the benchmark profile could not be made");
    return;
  }
  for (auto _ : state) {
    lua_getglobal(L, function);
    // Pushes a reference to the existing table or string, so the argument is not copied for the
    // call.
    lua_getglobal(L, argument);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      return;
    }
    lua_pop(L, 1);
  }
}

void BM_Korrow_Pb_ProfileEncodeDecode(benchmark::State& state) { PbCall(state, "PbRoundTrip", "profile"); }
void BM_Korrow_Pb_ProfileEncode(benchmark::State& state) { PbCall(state, "PbEncode", "profile"); }
void BM_Korrow_Pb_ProfileDecode(benchmark::State& state) { PbCall(state, "PbDecode", "profileBytes"); }

// The same profile through the generated C++ classes: built and serialised, parsed back.
void FillProfile(korrow::bench::Profile& p) {
  // The values follow kMakeProfile field by field and have to stay equal to it for the comparison
  // to hold.
  p.set_id(90071992547409);
  p.set_name("Ada Lovelace");
  p.set_nickname("ada");
  p.set_country("GB");
  p.set_language("en");
  p.set_level(412);
  p.set_stars(1100);
  p.set_coins(5000000000);
  p.set_gems(1200);
  p.set_lives(5);
  p.set_hammers(3);
  p.set_shuffles(7);
  p.set_undos(2);
  p.set_hints(11);
  p.set_vip(true);
  p.set_muted(false);
  p.set_notifications(true);
  p.set_tier(korrow::bench::GOLD);
  p.set_playtime(5123.75);
  p.set_volume(0.5f);
  p.set_streak(12);
  p.set_best_streak(40);
  p.set_balance(-250);
  p.set_created_at(1690000000);
  p.set_last_seen(1703400000);
  p.set_avatar("avatars/owl.png");
  p.set_frame("frames/gold.png");
  p.set_device("Pixel 7");
  p.set_platform("android");
  p.set_version("2.14.0");
  for (int i = 1; i <= 12; ++i) p.add_unlocked_levels(i);
  for (const char* b : {"first_win", "streak_10", "collector"}) p.add_badges(b);
  p.mutable_stats()->set_wins(380);
  p.mutable_stats()->set_losses(32);
  p.mutable_stats()->set_rating(1820.5);
  // The message owns the added element; the pointer is for filling it in and must not be deleted.
  auto* s1 = p.add_seasons();
  s1->set_wins(90), s1->set_losses(9), s1->set_rating(1500);
  auto* s2 = p.add_seasons();
  s2->set_wins(120), s2->set_losses(11), s2->set_rating(1650.25);
  (*p.mutable_inventory())["hammer"] = 3;
  (*p.mutable_inventory())["shuffle"] = 7;
  (*p.mutable_inventory())["undo"] = 2;
  // The length is given so that exactly eight bytes are stored. The last is written \x08 because 8
  // is not an octal digit, so C++ has no \8 escape, while \1 to \7 mean the same in octal here as
  // in Lua's decimal.
  p.set_token(std::string("\1\2\3\4\5\6\7\x08", 8));
  // Above 2,147,483,647, so the value needs the unsigned type to fit in 32 bits.
  p.set_checksum(3735928559u);
  p.set_friends(28);
  p.set_invites(4);
  p.set_referrer("campaign-winter");
}

std::string ProfileBytes() {
  korrow::bench::Profile p;
  FillProfile(p);
  return p.SerializeAsString();
}

void BM_Reference_Protobuf_ProfileEncodeDecode(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh message on each pass, so its allocations and the filling of its fields are in the
    // measured time along with serialising and parsing.
    korrow::bench::Profile p;
    FillProfile(p);
    const std::string bytes = p.SerializeAsString();
    korrow::bench::Profile back;
    // ParseFromString returns false on malformed bytes, and the benchmark is then marked as failed
    // instead of timing a broken parse.
    if (!back.ParseFromString(bytes)) {
      state.SkipWithError("the profile did not parse");
      return;
    }
    benchmark::DoNotOptimize(back);
  }
}

void BM_Reference_Protobuf_ProfileEncode(benchmark::State& state) {
  for (auto _ : state) {
    korrow::bench::Profile p;
    FillProfile(p);
    std::string bytes = p.SerializeAsString();
    // Makes the compiler treat the bytes as used, so it cannot drop the work that produced them.
    benchmark::DoNotOptimize(bytes);
  }
}

void BM_Reference_Protobuf_ProfileDecode(benchmark::State& state) {
  // Serialised once before the loop, so the loop times the parsing and the making of the message
  // it parses into.
  const std::string bytes = ProfileBytes();
  for (auto _ : state) {
    korrow::bench::Profile back;
    if (!back.ParseFromString(bytes)) {
      state.SkipWithError("the profile did not parse");
      return;
    }
    benchmark::DoNotOptimize(back);
  }
}

BENCHMARK(BM_Korrow_Json_SaveDecodeEncode)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Cjson_SaveDecodeEncode)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
// With nine repetitions and aggregates alone reported, the median is the fifth of the sorted
// times, so a few disturbed runs hardly move it.
BENCHMARK(BM_Korrow_Pb_ProfileEncodeDecode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Protobuf_ProfileEncodeDecode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_Pb_ProfileEncode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Protobuf_ProfileEncode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_Pb_ProfileDecode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Protobuf_ProfileDecode)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // Turned off before a fixture is built or a benchmark runs, so log lines do not mix with the
  // results.
  Stage::Log::SetEchoToStandardError(false);
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  // Json() builds the fixture here if no JSON benchmark has run, for instance under a filter. The
  // size reads 0 if the save could not be made.
  std::printf("JSON save: %zu bytes\n", Json().saveText.size());
  // The names must match the registered functions letter for letter; they are plain strings, so
  // the compiler does not catch a rename.
  reporter.PrintRatio("1 MB JSON save decode+encode vs lua-cjson", "BM_Korrow_Json_SaveDecodeEncode",
                      "BM_Reference_Cjson_SaveDecodeEncode", 1, 1.0);
  reporter.PrintRatio("40-field message encode+decode vs libprotobuf", "BM_Korrow_Pb_ProfileEncodeDecode",
                      "BM_Reference_Protobuf_ProfileEncodeDecode", 1, 2.0);
  reporter.PrintRatio("  of it the encoding", "BM_Korrow_Pb_ProfileEncode", "BM_Reference_Protobuf_ProfileEncode", 1,
                      2.0);
  reporter.PrintRatio("  of it the decoding", "BM_Korrow_Pb_ProfileDecode", "BM_Reference_Protobuf_ProfileDecode", 1,
                      2.0);
  return 0;
}
