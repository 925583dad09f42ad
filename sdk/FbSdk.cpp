#include "sdk/FbSdk.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "framework/logging/Debugger.h"
#include "sdk/AsyncImageDownload.h"
#include "stage/time/App.h"
#include "storage/files/FuncUtility.h"

namespace Framework::Sdk {
namespace {

using Framework::Debugger::Debugger;
using Stage::Services::SocialResult;
using Stage::Services::SocialService;
using Utility::FuncUtility;
using Json = nlohmann::json;

// The object under `key`, or null when `data` is no object or holds none there.
const Json* ObjectField(const Json& data, std::string_view key) {
  if (!data.is_object()) return nullptr;
  const auto it = data.find(key);
  if (it == data.end() || !it->is_object()) return nullptr;
  return &*it;
}

}  // namespace

SocialService* FbSdk::Service() {
  Stage::App* app = Stage::App::TryCurrent();
  return app ? &app->Module<SocialService>() : nullptr;
}

bool FbSdk::IsInited() const {
  const SocialService* service = Service();
  return service && service->isInitialized();
}

bool FbSdk::IsLoggedIn() const {
  const SocialService* service = Service();
  return service && service->isLoggedIn();
}

bool FbSdk::CheckResultSuccess(const SocialResult* result, std::string_view requestStr) {
  const std::string request(requestStr);
  if (!result) {
    Debugger::LogError("FbSdk " + request + " Result is null");
    return false;
  }
  if (!result->error.empty()) {
    Debugger::LogError("FbSdk " + request + " Result error with msg " + result->error);
    return false;
  }
  if (result->cancelled) {
    Debugger::LogWarning("FbSdk " + request + " Result Cancelled with rawResult " + result->rawResult);
    return false;
  }
  return true;
}

void FbSdk::Init(InitHandle init, LoginHandle login) {
  initHandle = std::move(init);
  loginHandle = std::move(login);
  SocialService* service = Service();
  if (!service) {
    Debugger::LogError("FbSdk.Init: no app is running");
    return;
  }
  service->Init([this] {
    if (initHandle) initHandle(IsInited(), IsLoggedIn());
  });
}

void FbSdk::Release() {
  initHandle = nullptr;
  loginHandle = nullptr;
}

void FbSdk::Login() {
  SocialService* service = Service();
  if (!service) return;
  service->LogInWithReadPermissions({std::begin(READ_PERMISSIONS), std::end(READ_PERMISSIONS)},
                                    [this](const Stage::Services::LoginResult& result) {
                                      CheckResultSuccess(&result, "DoFbLogin");
                                      if (IsLoggedIn())
                                        if (const auto token = Service()->currentAccessToken())
                                          Debugger::Log("Facebook Id = {0}", token->userId);
                                      if (loginHandle) loginHandle(IsLoggedIn());
                                    });
}

void FbSdk::Logout() {
  if (SocialService* service = Service()) service->LogOut();
}

FbSdk::LogInfo FbSdk::GetFbLogInfo() const {
  const SocialService* service = Service();
  const auto token = service ? service->currentAccessToken() : std::nullopt;
  if (!token) return {};
  return {token->userId, token->tokenString};
}

FbSdk::UserInfo FbSdk::ReadUserInfo(std::string_view rawResult) {
  UserInfo info;
  if (rawResult.empty()) {
    Debugger::LogError("FbSdk GetFbUserInfo error with null result.RawResult");
    return info;
  }
  const Json data = Json::parse(rawResult, nullptr, false);
  // A reply that is not a JSON object answers with empty strings, as a missing field does.
  if (!data.is_object()) {
    Debugger::LogError("FbSdk GetFbUserInfo error: the reply is not a JSON object");
    return info;
  }
  if (auto name = FuncUtility::GetJsonStrField(data, "name"))
    info.name = std::move(*name);
  else
    Debugger::LogError("FbSdk GetFbUserInfo error jsonData not contains name");
  if (const Json* picture = ObjectField(data, "picture"))
    if (const Json* inner = ObjectField(*picture, "data"))
      if (auto url = FuncUtility::GetJsonStrField(*inner, "url")) info.pictureUrl = std::move(*url);
  return info;
}

void FbSdk::GetFbUserInfo(std::function<void(std::string, std::string)> onGotFBMyInfo) {
  SocialService* service = Service();
  if (!service || !service->isLoggedIn()) {
    Debugger::Log("Not Login in");
    return;
  }
  service->GraphRequest("me?fields=id,name,picture", "GET", [onGotFBMyInfo](const SocialResult& result) {
    if (!CheckResultSuccess(&result, "GetFbUserInfo")) {
      if (onGotFBMyInfo) onGotFBMyInfo("", "");
      return;
    }
    UserInfo info = ReadUserInfo(result.rawResult);
    if (onGotFBMyInfo) onGotFBMyInfo(std::move(info.name), std::move(info.pictureUrl));
  });
}

void FbSdk::FBInvite(std::optional<std::string> message, std::string_view title,
                     std::function<void(std::string)> onFBInvitedSucceed) {
  if (!message || message->empty()) {
    Debugger::Log(message.value_or("") + "is NULL");
    return;
  }
  SocialService* service = Service();
  if (!service) return;
  service->AppRequest(*message, std::string(title), [onFBInvitedSucceed](const SocialResult& result) {
    if (onFBInvitedSucceed) onFBInvitedSucceed(result.rawResult);
    Debugger::Log("rawResult: " + result.rawResult);
  });
}

bool FbSdk::IsAbsoluteUri(std::string_view text) {
  const auto colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAlpha(text[0])) return false;
  for (const char c : text.substr(0, colon))
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  const std::string_view rest = text.substr(colon + 3);
  if (rest.empty() || rest.front() == '/') return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ') return false;
  return true;
}

void FbSdk::FBShareLink(std::string_view uri, std::string_view contentTitle, std::string_view contentDesc,
                        std::string_view picUri, std::function<void(std::string)> onFBShareLinkSucced,
                        std::function<void(bool, std::string)> onFBShareLinkFaild) {
  for (const std::string_view address : {uri, picUri})
    if (!IsAbsoluteUri(address)) {
      Debugger::LogError("FbSdk FBShareLink: not an absolute address: \"" + std::string(address) + "\"");
      return;
    }
  SocialService* service = Service();
  if (!service) return;
  service->ShareLink(std::string(uri), std::string(contentTitle), std::string(contentDesc), std::string(picUri),
                     [succeed = std::move(onFBShareLinkSucced),
                      fail = std::move(onFBShareLinkFaild)](const Stage::Services::ShareResult& result) {
                       if (result.cancelled || !result.error.empty()) {
                         Debugger::Log("ShareLink Faild");
                         if (fail) fail(result.cancelled, result.error);
                         return;
                       }
                       Debugger::Log("ShareLink success!");
                       if (succeed) succeed(result.postId);
                     });
}

void FbSdk::FBGetAPPLinkUrl() {
  SocialService* service = Service();
  if (!service) return;
  service->GetAppLink([](const Stage::Services::AppLinkResult& result) {
    Debugger::Log(result.rawResult);
    Debugger::Log("Ref: " + result.ref);
    Debugger::Log("TargetUrl: " + result.targetUrl);
    Debugger::Log("Url: " + result.url);
  });
}

void FbSdk::SetFbIcon(Stage::Component* com, std::string_view url, std::string_view fbId) {
  AsyncImageDownload::Instance().AsyncSetImage(url, fbId, com);
}

void FbSdk::DeleteFbIcon() { AsyncImageDownload::DeleteImageCacheDir(); }

}  // namespace Framework::Sdk
