/*
 * Registers debug-console commands that decide how the ad, social and sign-in services answer
 * next. A handler splits its parameter with Words, checks the parts and then either changes a
 * service's state or queues an outcome for a later operation; input that fails a check prints a
 * usage line and changes nothing. AddScripted builds the commands that share the result-and-frames
 * form, with OutcomeOf as their parser. Handlers hold references to the app's services, so those
 * must outlive the commands.
 */
#include "sdk/ServiceCommands.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "stage/log/Log.h"
#include "stage/services/AdService.h"
#include "stage/services/SignInService.h"
#include "stage/services/SocialService.h"

namespace Framework::Sdk {
namespace {

using Stage::Services::Outcome;
using Stage::Services::Result;

// Splits at spaces and tabs, with runs of them counting as one gap: "  5  coins " gives "5" and
// "coins", and blank text gives an empty list. The words are views into the given text and must
// not be kept after it is gone.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (!text.empty()) {
    const auto start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const auto end = text.find_first_of(" \t");
    words.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end);
  }
  return words;
}

// The whole word must be a non-negative int: "12" passes, while "12x", "-1", "+5", an empty word
// and a number too large for int give none.
std::optional<int> Number(std::string_view word) {
  int value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc{} || end != word.data() + word.size() || value < 0) return std::nullopt;
  return value;
}

std::optional<bool> OnOff(std::string_view word) {
  if (word == "on") return true;
  if (word == "off") return false;
  return std::nullopt;
}

// "RESULT [FRAMES]", or FRAMES alone after a fixed result.
std::optional<Outcome> OutcomeOf(const std::vector<std::string_view>& words, std::optional<Result> fixed = {}) {
  Outcome outcome;
  std::size_t next = 0;
  // next is the index where FRAMES may stand. For "fail 3" the result comes from word 0 and next
  // is 1, so afterFrames becomes 3; with a fixed result "3" is itself word 0. Without a frame
  // count the Outcome's default stays, and any word after the count rejects the whole input.
  if (fixed) {
    outcome.result = *fixed;
  } else {
    if (words.empty()) return std::nullopt;
    const auto result = Stage::Services::ResultNamed(words[0]);
    if (!result) return std::nullopt;
    outcome.result = *result;
    next = 1;
  }
  if (words.size() > next) {
    const auto frames = Number(words[next]);
    if (!frames || words.size() > next + 1) return std::nullopt;
    outcome.afterFrames = *frames;
  }
  return outcome;
}

void Usage(std::string_view command, std::string_view usage) {
  Stage::Log::Warning(std::string(command) + ": usage: " + std::string(command) + " " + std::string(usage));
}

// A name already taken keeps its present handler, so registering a second time does no harm to
// commands set up earlier.
void Add(Stage::Console& console, std::string name, std::string description, Stage::Console::Handler handler) {
  if (!console.HasCommand(name)) console.RegisterCommand(std::move(name), std::move(description), std::move(handler));
}

void AddScripted(Stage::Console& console, std::string name, std::string description, std::function<void(Outcome)> push,
                 std::optional<Result> fixed = {}) {
  const std::string usage = fixed ? "[FRAMES]" : "succeed|fail|cancel [FRAMES]";
  // The handler runs long after this function has returned, so it owns copies of the name and
  // usage text as well as the push function. The input is parsed anew on each call, and push is
  // reached only with a valid outcome.
  Add(console, name, std::move(description), [name, usage, push = std::move(push), fixed](std::string_view param) {
    const auto outcome = OutcomeOf(Words(param), fixed);
    if (!outcome) return Usage(name, usage);
    push(*outcome);
  });
}

}  // namespace

void RegisterServiceCommands(Stage::Console& console, Stage::App& app) {
  auto& ads = app.Module<Stage::Services::AdService>();
  auto& social = app.Module<Stage::Services::SocialService>();
  auto& signIn = app.Module<Stage::Services::SignInService>();
  using Stage::Services::RewardedShow;

  Add(console, "ads.available", "rewarded videos available: on|off", [&ads](std::string_view param) {
    const auto words = Words(param);
    const auto on = words.size() == 1 ? OnOff(words[0]) : std::nullopt;
    if (!on) return Usage("ads.available", "on|off");
    ads.SetRewardedVideoAvailable(*on);
  });
  Add(console, "ads.reward", "the next rewarded video earns a reward: [AMOUNT [NAME]]", [&ads](std::string_view param) {
    const auto words = Words(param);
    RewardedShow show;
    // Without words the show keeps its default reward. "5" sets the amount to 5 and the name to
    // empty text, and "5 gems" sets both; a third word or a bad amount queues nothing.
    if (!words.empty()) {
      const auto amount = Number(words[0]);
      if (!amount || words.size() > 2) return Usage("ads.reward", "[AMOUNT [NAME]]");
      show.placement.rewardAmount = *amount;
      show.placement.rewardName = words.size() == 2 ? std::string(words[1]) : "";
    }
    ads.QueueRewardedShow(show);
  });
  Add(console, "ads.skip", "the next rewarded video is closed before its reward",
      [&ads](std::string_view) { ads.QueueRewardedShow(RewardedShow{.end = RewardedShow::End::ClosedEarly}); });
  Add(console, "ads.fail", "the next rewarded video fails to show",
      [&ads](std::string_view) { ads.QueueRewardedShow(RewardedShow{.end = RewardedShow::End::ShowFailed}); });
  // Capturing the operation as a bare pointer works in these loops because it points to a string
  // literal, which lives as long as the program.
  for (const char* operation : {"load", "show"})
    AddScripted(console, std::string("inters.") + operation, std::string("the next interstitial ") + operation,
                [&ads, operation](Outcome o) { ads.interstitialScript.Push(operation, std::move(o)); });

  // These feed the same "login" script as fb.login does, but with the result fixed by the
  // command's name, so just the frame count is left to type.
  const std::pair<const char*, Result> logins[] = {
      {"login.ok", Result::Succeed}, {"login.fail", Result::Fail}, {"login.cancel", Result::Cancel}};
  for (const auto& [name, result] : logins)
    AddScripted(
        console, name, "the next social login", [&social](Outcome o) { social.script.Push("login", std::move(o)); },
        result);
  for (const char* operation : {"init", "login", "graph", "request", "share", "applink"})
    AddScripted(console, std::string("fb.") + operation, std::string("the next social ") + operation,
                [&social, operation](Outcome o) { social.script.Push(operation, std::move(o)); });

  for (const char* operation : {"state", "quick", "login"})
    AddScripted(console, std::string("apple.") + operation, std::string("the next sign-in ") + operation,
                [&signIn, operation](Outcome o) { signIn.script.Push(operation, std::move(o)); });
  Add(console, "apple.credential", "what the credential state answers: authorized|revoked|notfound",
      [&signIn](std::string_view param) {
        using Stage::Services::CredentialState;
        const auto words = Words(param);
        // No word or several words become empty text, which matches none of the names below and so
        // ends in the usage line.
        const std::string_view word = words.size() == 1 ? words[0] : "";
        if (word == "authorized")
          signIn.state = CredentialState::Authorized;
        else if (word == "revoked")
          signIn.state = CredentialState::Revoked;
        else if (word == "notfound")
          signIn.state = CredentialState::NotFound;
        else
          Usage("apple.credential", "authorized|revoked|notfound");
      });
  // The parameter is passed on whole, not split into words, so a message may contain spaces.
  Add(console, "apple.revoke", "the user revokes the app's access: [TEXT]",
      [&signIn](std::string_view param) { signIn.Revoke(param.empty() ? "Credentials revoked" : std::string(param)); });
  Add(console, "apple.supported", "the platform offers sign-in: on|off", [&signIn](std::string_view param) {
    const auto words = Words(param);
    const auto on = words.size() == 1 ? OnOff(words[0]) : std::nullopt;
    if (!on) return Usage("apple.supported", "on|off");
    signIn.supported = *on;
  });
}

}  // namespace Framework::Sdk
