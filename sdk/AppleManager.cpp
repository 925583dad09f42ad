#include "sdk/AppleManager.h"

#include "framework/logging/Debugger.h"
#include "sdk/AppleDataUtil.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"

namespace Framework::Sdk {
namespace {

using Framework::Debugger::Debugger;
using Stage::Services::CredentialState;
using Stage::Services::SignInError;
using Stage::Services::SignInService;

std::string Describe(const SignInError& error) {
  return std::string(Stage::Services::AuthorizationErrorName(error.code)) + " " + error.text;
}

SignInService* Platform() {
  Stage::App* app = Stage::App::TryCurrent();
  return app ? &app->Module<SignInService>() : nullptr;
}

}  // namespace

void AppleManager::Awake() {
  if (_instance) return;
  _instance = Stage::Ref<AppleManager>(*this);
  Stage::KeepAlive(sceneObject());
}

void AppleManager::OnDestroy() {
  if (_instance.get() == this) _instance = {};
}

bool AppleManager::IsCurrentPlatformSupported() const {
  const SignInService* platform = Platform();
  return platform && platform->isCurrentPlatformSupported();
}

std::string AppleManager::UserId() const { return AppleDataUtil::GetAppleUserId(); }
std::string AppleManager::Code() const { return AppleDataUtil::GetAuthorizationCode(); }
std::string AppleManager::UserName() const { return AppleDataUtil::GetUserName(); }

void AppleManager::ReportInit(bool serviceReady, bool signedIn) const {
  if (_initCallBack) _initCallBack(serviceReady, signedIn);
}

void AppleManager::ReportLogin(bool success) const {
  if (_loginCallBack) _loginCallBack(success);
}

void AppleManager::Start() {
  if (IsCurrentPlatformSupported()) _appleAuthManager = Platform();
  StartupCheck();
}

void AppleManager::Update() {
  if (_appleAuthManager) _appleAuthManager->Update();
}

void AppleManager::StartupCheck() {
  _checked = true;
  if (!_appleAuthManager) {
    ReportInit(false, false);
    return;
  }
  _appleAuthManager->SetCredentialsRevokedCallback([this](const std::string& text) { OnRevoked(text); });
  if (AppleDataUtil::HasAppleUserId()) {
    _appleAuthManager->GetCredentialState(
        AppleDataUtil::GetAppleUserId(),
        [this](CredentialState state) {
          switch (state) {
            case CredentialState::Authorized:
              AppleDataUtil::Initialize(AppleDataUtil::GetAppleUserId(), nullptr, true);
              ReportInit(true, true);
              break;
            case CredentialState::Revoked:
            case CredentialState::NotFound:
              AppleDataUtil::DeleteAppleUserId();
              AppleDataUtil::DeleteAuthorizationCode();
              ReportInit(true, false);
              break;
            default: break;
          }
        },
        [this](const SignInError& error) {
          Debugger::LogWarning("Error while trying to get credential state " + Describe(error));
          ReportInit(true, false);
        });
  }
  _initialized = true;
}

void AppleManager::Initialize(InitCallBack initCallBack, LoginCallBack loginCallBack) {
  _loginCallBack = std::move(loginCallBack);
  if (_initialized) {
    if (initCallBack) initCallBack(true, AppleDataUtil::HasAuthorizationCode() && AppleDataUtil::HasAppleUserId());
  } else if (_checked) {
    // The check ran and found no client: nothing will ever come, so the answer is now.
    if (initCallBack) initCallBack(false, false);
  } else {
    _initCallBack = std::move(initCallBack);
  }
}

void AppleManager::OnRevoked(const std::string& text) {
  Debugger::Log("接收到撤销回调 " + text);
  AppleDataUtil::DeleteAppleUserId();
  AppleDataUtil::DeleteAuthorizationCode();
  ReportInit(true, false);
}

void AppleManager::AttemptQuickLogin(LoginCallBack callBack, bool fullLoginFollows) {
  _appleAuthManager->QuickLogin(
      [this, callBack](const Stage::Services::Credential& credential) {
        AppleDataUtil::Initialize(credential.user, &credential, false);
        ReportInit(true, true);
        ReportLogin(true);
        if (callBack) callBack(true);
      },
      [this, callBack, fullLoginFollows](const SignInError& error) {
        Debugger::LogWarning("Quick Login Failed " + Describe(error));
        ReportInit(true, false);
        // The full sign-in that follows reports the login once, with its own result.
        if (!fullLoginFollows) ReportLogin(false);
        if (callBack) callBack(false);
      });
}

void AppleManager::SignInWithApple(LoginCallBack callBack) {
  if (!_appleAuthManager) {
    Debugger::Log("不支持苹果登录");
    if (callBack) callBack(false);
    return;
  }
  AttemptQuickLogin(
      [this, callBack](bool success) {
        if (success) {
          if (callBack) callBack(true);
          return;
        }
        SignInWithAppleId(callBack);
      },
      true);
}

void AppleManager::SignInWithAppleId(LoginCallBack callBack) {
  _appleAuthManager->LoginWithAppleId(
      true,
      [this, callBack](const Stage::Services::Credential& credential) {
        AppleDataUtil::Initialize(credential.user, &credential, true);
        ReportLogin(true);
        if (callBack) callBack(true);
      },
      [this, callBack](const SignInError& /*error*/) {
        ReportLogin(false);
        if (callBack) callBack(false);
      });
}

void AppleManager::ClearCache() {
  AppleDataUtil::DeleteAppleUserId();
  AppleDataUtil::DeleteAuthorizationCode();
}

}  // namespace Framework::Sdk
