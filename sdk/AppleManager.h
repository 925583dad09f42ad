#pragma once
// Sign-in for the scripts: at start it checks whether the stored user is still authorised,
// a sign-in tries the silent quick login first and falls back to the full sign-in sheet, and
// a revocation notice forgets the stored identity.
#include <functional>
#include <string>

#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"
#include "stage/services/SignInService.h"

namespace Framework::Sdk {

class AppleManager : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "AppleManager";
  static void Reflect(Stage::TypeBuilder<AppleManager>& t) { t.Base<Stage::Behaviour>(); }

  using InitCallBack = std::function<void(bool serviceReady, bool signedIn)>;
  using LoginCallBack = std::function<void(bool success)>;

  // The component; null before one was made (or once it is gone).
  [[nodiscard]] static AppleManager* Instance() { return _instance.get(); }
  [[nodiscard]] bool IsCurrentPlatformSupported() const;
  [[nodiscard]] std::string UserId() const;
  [[nodiscard]] std::string Code() const;
  [[nodiscard]] std::string UserName() const;

  void Initialize(InitCallBack initCallBack, LoginCallBack loginCallBack);
  void SignInWithApple(LoginCallBack callBack);
  // Forgets the stored user id and authorization code; the name stays.
  void ClearCache();

  // Whether the start-up check has run with a client (false without one, or before it ran).
  [[nodiscard]] bool initialized() const { return _initialized; }
  // Whether the start-up check has run at all.
  [[nodiscard]] bool checked() const { return _checked; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void StartupCheck();
  void AttemptQuickLogin(LoginCallBack callBack, bool fullLoginFollows);
  void SignInWithAppleId(LoginCallBack callBack);
  void OnRevoked(const std::string& text);
  void ReportInit(bool serviceReady, bool signedIn) const;
  void ReportLogin(bool success) const;

  inline static Stage::Ref<AppleManager> _instance;
  Stage::Services::SignInService* _appleAuthManager = nullptr;
  InitCallBack _initCallBack;
  LoginCallBack _loginCallBack;
  bool _initialized = false;
  bool _checked = false;
};

}  // namespace Framework::Sdk
