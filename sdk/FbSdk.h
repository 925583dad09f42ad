#pragma once
// Social login for the scripts: every operation goes to the social service and comes back
// to a script callback as plain strings and booleans.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "framework/pattern/Singleton.h"
#include "stage/services/SocialService.h"

namespace Stage {
class Component;
}

namespace Framework::Sdk {

class FbSdk : public Pattern::Singleton::Singleton<FbSdk> {
 public:
  using InitHandle = std::function<void(bool isInitialised, bool isLoggedIn)>;
  using LoginHandle = std::function<void(bool isLoggedIn)>;

  [[nodiscard]] bool IsInited() const;
  [[nodiscard]] bool IsLoggedIn() const;

  using Singleton::Init;
  void Init(InitHandle initHandle, LoginHandle loginHandle);
  // Forgets both callbacks.
  void Release() override;
  void Login();
  void Logout();
  struct LogInfo {
    std::optional<std::string> fbId;
    std::optional<std::string> fbToken;
  };
  // The current access token's user id and token text; both none without a token.
  [[nodiscard]] LogInfo GetFbLogInfo() const;
  void GetFbUserInfo(std::function<void(std::string name, std::string pictureUrl)> onGotFBMyInfo);
  void FBInvite(std::optional<std::string> message, std::string_view title,
                std::function<void(std::string)> onFBInvitedSucceed);
  void FBShareLink(std::string_view uri, std::string_view contentTitle, std::string_view contentDesc,
                   std::string_view picUri, std::function<void(std::string)> onFBShareLinkSucced,
                   std::function<void(bool, std::string)> onFBShareLinkFaild);
  void FBGetAPPLinkUrl();
  void SetFbIcon(Stage::Component* com, std::string_view url, std::string_view fbId);
  void DeleteFbIcon();

  // Judges a service result, logging why it failed; false for none, an error or a cancel.
  static bool CheckResultSuccess(const Stage::Services::SocialResult* result, std::string_view requestStr);
  // The name and picture address in a user-info reply; empty strings where they are missing.
  struct UserInfo {
    std::string name;
    std::string pictureUrl;
  };
  [[nodiscard]] static UserInfo ReadUserInfo(std::string_view rawResult);
  // Whether the text is an absolute address ("scheme://host...").
  [[nodiscard]] static bool IsAbsoluteUri(std::string_view text);

  static constexpr const char* READ_PERMISSIONS[] = {"gaming_profile", "email", "gaming_user_picture"};

 private:
  friend class Pattern::Singleton::Singleton<FbSdk>;
  FbSdk() = default;
  [[nodiscard]] static Stage::Services::SocialService* Service();

  InitHandle initHandle;
  LoginHandle loginHandle;
};

}  // namespace Framework::Sdk
