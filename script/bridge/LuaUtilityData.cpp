// Script data, device and platform information.
#include <cstdlib>
#include <string>

#include "framework/loading/StaticLoading.h"
#include "net/NetUtil.h"
#include "script/LuaManager.h"
#include "script/bridge/DeviceLanguage.h"
#include "script/bridge/LuaUtility.h"
#include "sdk/FirebaseSdk.h"
#include "sdk/GameSdk.h"
#include "stage/input/Input.h"
#include "stage/time/App.h"
#include "stage/url/Url.h"
#include "storage/files/FileUtility.h"
#include "update/config/RemoteConfigManager.h"
#include "util/format/Format.h"
#include "util/general/Utils.h"

namespace LuaBridge {

using Framework::Utility::Utils;

// The optional is passed on as the Lua manager gives it, so a caller has to test for none before
// using the bytes.
std::optional<std::vector<std::uint8_t>> LuaUtility::LoadPBytes(std::string_view filePath) {
  return scriptExt::LuaManager::Instance().LoadPBytes(filePath);
}

std::optional<std::string> LuaUtility::LoadStr(std::string_view file, bool encrypt) {
  return Framework::Utility::FileUtility::GetStrFromFile(file, true, encrypt);
}

std::string LuaUtility::GetOsInfo() { return Framework::Sdk::GameSdk::Instance().GetOsInfo(); }

std::string LuaUtility::GetMachineInformation() { return Framework::Sdk::GameSdk::Instance().GetMachineInformation(); }

// The enum's number is what crosses to the scripts: a "de_DE" locale gives 15, and one not told
// apart gives 42 rather than an error.
std::int32_t LuaUtility::GetSystemLanguage() { return static_cast<std::int32_t>(DeviceLanguage()); }

// Settled when the build is compiled, not at run time: 1 on Apple systems, 2 on Windows and 13 on
// everything else. The scripts compare these numbers, so they must stay equal to the
// RuntimePlatform values.
std::int32_t LuaUtility::GetPlatform() {
#if defined(__APPLE__)
  return static_cast<std::int32_t>(RuntimePlatform::OSXPlayer);
#elif defined(_WIN32)
  return static_cast<std::int32_t>(RuntimePlatform::WindowsPlayer);
#else
  return static_cast<std::int32_t>(RuntimePlatform::LinuxPlayer);
#endif
}

// Only the authoring editor has a test store.
std::optional<std::string> LuaUtility::GetStoreId() {
  // IsEditor is fixed to false in this build, so the scripts get none here.
  if (IsEditor()) return "Test-AppStore";
  return std::nullopt;
}

std::uint32_t LuaUtility::MsgName2MsgId(std::string_view msgName) {
  return Framework::Net::NetUtil::MsgName2MsgId(msgName);
}

void LuaUtility::SetMultiTouchEnabled(bool enable) {
  // The switch belongs to the running app's input, so without an app the call is dropped and not
  // remembered for a later one.
  if (auto* app = Stage::App::TryCurrent()) app->Module<Stage::Input>().multiTouchEnabled = enable;
}

void LuaUtility::SendEmail(std::string_view sendTo, std::string_view subject, std::string_view content) {
  // Both texts become query values of the mailto link, where a raw "&" or space would cut them
  // short or break the link. Empty ones skip the escaping and leave "?subject=&body=".
  const std::string escapedSubject = subject.empty() ? std::string{} : Utils::EscapedUrl(subject);
  const std::string escapedBody = content.empty() ? std::string{} : Utils::EscapedUrl(content);
  Stage::Url::Open(
      Framework::Utility::Format("mailto:{0}?subject={1}&body={2}", std::string(sendTo), escapedSubject, escapedBody));
}

void LuaUtility::GotoComment(std::string_view appId) { Utils::OpenAppStore(appId); }

// The table is only borrowed for the call, and its length comes from the script instead of being
// counted here.
void LuaUtility::SendLogEvent(std::string_view eventId, const Stage::Lua::Table& att, std::int32_t tableLength) {
  Framework::Sdk::FirebaseSdk::Instance().SendLogEvent(eventId, att, tableLength);
}

bool LuaUtility::IsInduceScoreOpen() { return Game::Config::RemoteConfigManager::IsGuidanceScoreOpen(); }

bool LuaUtility::InReview() { return Game::Config::RemoteConfigManager::InReview(); }

void LuaUtility::CloseStaticLoading() { Game::Gadget::StaticLoading::Dispose(); }

}  // namespace LuaBridge
