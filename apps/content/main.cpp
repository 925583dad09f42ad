// The content builder: bundles, the version manifest and the packed content files.
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include "apps/content/ConfigFiles.h"
#include "apps/content/ContentBuild.h"
#include "apps/content/ScriptPack.h"
#include "apps/content/SoundSet.h"
#include "apps/support/ProgressLine.h"
#include "assets/manifest/Versions.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"

namespace {

// The command list here is kept apart from the comparisons in main, so a new command has to be
// added in both places. A help request prints this text to standard output; some command line
// errors append it to their message on standard error.
constexpr const char* kUsage = R"(usage: content <command> [arguments]

commands:
  build SOURCE OUT        pack the content folder SOURCE into bundles by its recipe.json;
                          writes OUT/server (all bundles and versions.bundle) and OUT/Bundles
                          (the bundles that ship inside the app and versions.bundle)
  manifest show FILE      print a version manifest as text
  scripts SRC OUT         pack the .lua and .pb files under SRC into the scrambled script
                          archive OUT/main
  loose-scripts SRC OUT   scramble each .lua file under SRC to OUT/data/<its path without .lua>
  config FILE --update-url URL --app-id ID --version VERSION
                          write the scrambled local configuration FILE (the app's "config");
                          URL is the https:// update server folder, ending with "/"
  update-json FOLDER [--check-res]
                          write FOLDER/update.json listing the content files "main", "config"
                          and "data/cfg" found in FOLDER; --check-res makes the app compare
                          its bundles with the server manifest
  sounds OUT              write the demo game's generated sounds (the ones a recipe's "sounds"
                          folder gets) into the folder OUT, to listen to them
  --help                  this text
)";

// Wrong command lines and failed work both end here with exit code 1, so a calling script can tell
// them apart only by the message.
int Fail(const std::string& message) {
  std::cerr << "content: " << message << '\n';
  return 1;
}

// Runs BuildContent with two callbacks that share one progress line: step redraws it with the
// current count, and progress ends it before printing a whole line.
int Build(const std::vector<std::string_view>& args) {
  if (args.size() != 2) return Fail("build needs SOURCE and OUT\n\n" + std::string(kUsage));
  // The callbacks below capture this object by reference, so it has to outlive the BuildContent
  // call.
  auto packing = Tools::ProgressLine::OnStandardError();
  Content::BuildOptions options{
      .source = std::string(args[0]),
      .out = std::string(args[1]),
      .progress =
          [&](std::string_view line) {
            // The progress line goes to standard error and the text below to standard output.
            // Ending the first keeps the two from running together on a terminal.
            packing.Finish();
            std::cout << line << std::endl;
          },
      .step = [&](std::size_t done, std::size_t total) { packing.Show("packing", done, total, "files"); }};
  auto result = Content::BuildContent(options);
  // Ends whatever progress line is still open, so that an error from Fail starts on its own line.
  packing.Finish();
  if (!result.error.empty()) return Fail(result.error);
  return 0;
}

int Sounds(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return Fail("sounds needs OUT");
  const std::filesystem::path out(args[0]);
  std::error_code made;
  // The error_code overload reports a failure through made instead of throwing, and a folder that
  // already exists is not an error.
  std::filesystem::create_directories(out, made);
  if (made) return Fail(out.string() + ": cannot make the folder: " + made.message());
  std::string error;
  // The whole set is made before the first write, so an encoder failure leaves no sound file
  // behind. A write that fails later stops the loop, and the files written before it stay.
  const auto sounds = Content::MakeSoundSet(error);
  if (!error.empty()) return Fail(error);
  for (const auto& sound : sounds) {
    if (error = Stage::Files::WriteAtomically(out / sound.name, sound.bytes); !error.empty()) return Fail(error);
    std::cout << (out / sound.name).string() << " (" << sound.bytes.size() << " bytes)\n";
  }
  return 0;
}

int ShowManifest(const std::vector<std::string_view>& args) {
  if (args.size() != 1) return Fail("manifest show needs FILE");
  const std::string file(args[0]);
  std::string error;
  const auto bytes = Stage::Files::ReadWholeFile(file, error);
  if (!bytes) return Fail(error);
  const auto manifest = hoard::Versions::Read(*bytes, /*outside=*/false);
  if (!manifest) return Fail(file + ": not a version manifest (" + manifest.error() + ")");
  std::cout << manifest->ToString();
  return 0;
}

int Config(const std::vector<std::string_view>& args) {
  if (args.empty()) return Fail("config needs FILE\n\n" + std::string(kUsage));
  Content::LocalConfig config;
  // Walks the option and value pairs after FILE. For "app --app-id 7 --version", i is 1 and then
  // 3, where i + 1 reaches the size 4 and the missing value is reported. A repeated option keeps
  // its last value.
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Fail("config: " + std::string(args[i]) + " needs a value");
    std::string* field = args[i] == "--update-url" ? &config.updateUrl
                         : args[i] == "--app-id"   ? &config.appId
                         : args[i] == "--version"  ? &config.version
                                                   : nullptr;
    if (!field) return Fail("config: unknown option \"" + std::string(args[i]) + "\"");
    *field = std::string(args[i + 1]);
  }
  // The loop insists on no option, so a field that was not given arrives here as LocalConfig
  // initialised it.
  if (auto error = Content::WriteLocalConfig(std::string(args[0]), config); !error.empty()) return Fail(error);
  return 0;
}

int UpdateJson(const std::vector<std::string_view>& args) {
  // Worked out before the size test, which uses it to refuse a second argument that is anything
  // but the flag.
  const bool checkRes = args.size() == 2 && args[1] == "--check-res";
  if (args.empty() || args.size() > 2 || (args.size() == 2 && !checkRes))
    return Fail("update-json needs FOLDER and at most --check-res\n\n" + std::string(kUsage));
  if (auto error = Content::WriteUpdateJson(std::string(args[0]), checkRes); !error.empty()) return Fail(error);
  return 0;
}

// Serves both script commands: loose chooses the packing function and the command name shown in
// the usage error, and the options are filled in the same way for either.
int Scripts(const std::vector<std::string_view>& args, bool loose) {
  const char* name = loose ? "loose-scripts" : "scripts";
  if (args.size() != 2) return Fail(std::string(name) + " needs SRC and OUT");
  Content::ScriptPackOptions options{.source = std::string(args[0]),
                                     .out = std::string(args[1]),
                                     .progress = [](std::string_view line) { std::cout << line << std::endl; }};
  const auto result = loose ? Content::ScrambleLooseScripts(options) : Content::PackScripts(options);
  if (!result.error.empty()) return Fail(result.error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) return Fail(std::string("no command\n\n") + kUsage);
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    std::cout << kUsage;
    return 0;
  }
  const std::string_view command = args[0];
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  // Turns exceptions thrown by a command, such as those from filesystem calls, into the same
  // one-line error and exit code as an ordinary failure.
  try {
    if (command == "build") return Build(rest);
    if (command == "sounds") return Sounds(rest);
    if (command == "scripts") return Scripts(rest, false);
    if (command == "loose-scripts") return Scripts(rest, true);
    if (command == "config") return Config(rest);
    if (command == "update-json") return UpdateJson(rest);
    // The one command of two words. "manifest" without "show" matches nothing here and falls
    // through to the unknown command error.
    if (command == "manifest" && !rest.empty() && rest[0] == "show")
      return ShowManifest({rest.begin() + 1, rest.end()});
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  return Fail("unknown command \"" + std::string(command) + "\"\n\n" + kUsage);
}
