#pragma once
// The signed-in user between runs: the user id and the name in the preference store, the
// authorization code in protected credential storage (a file in a folder only this user may
// enter). The code is a credential: it is never written to the log.
#include <filesystem>
#include <string>
#include <string_view>

#include "stage/services/SignInService.h"

namespace Framework::Sdk {

class AppleDataUtil {
 public:
  static constexpr std::string_view USER_ID_KEY = "AppleUserId";
  static constexpr std::string_view AUTHORIZATION_CODE_KEY = "AuthorizationCode";
  static constexpr std::string_view USER_NAME_KEY = "AppleUserName";

  // Stores the user id; with a credential, also its authorization code and (initName) the name.
  static void Initialize(std::string_view appleUserId, const Stage::Services::Credential* receivedCredential,
                         bool initName);

  [[nodiscard]] static std::string GetAppleUserId();
  [[nodiscard]] static bool HasAppleUserId();
  static void DeleteAppleUserId();
  [[nodiscard]] static std::string GetAuthorizationCode();
  [[nodiscard]] static bool HasAuthorizationCode();
  static void DeleteAuthorizationCode();
  [[nodiscard]] static std::string GetUserName();
  [[nodiscard]] static bool HasUserName();
  static void DeleteUserName();

  // The folder of the protected credentials (mode 0700) in the writable data folder.
  [[nodiscard]] static std::filesystem::path CredentialFolder();
  // A full name as the platform shows person names: given name, a blank, family name.
  [[nodiscard]] static std::string FormatName(const Stage::Services::PersonName& name);

 private:
  static void StoreCredential(std::string_view key, std::string_view value);
};

}  // namespace Framework::Sdk
