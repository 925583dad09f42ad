#include "sdk/AppleDataUtil.h"

#include <sys/stat.h>

#include <system_error>

#include "framework/logging/Debugger.h"
#include "stage/files/AtomicWrite.h"
#include "stage/files/ReadFile.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"

namespace Framework::Sdk {
namespace fs = std::filesystem;
using Framework::Debugger::Debugger;

namespace {

// The last values written, as the store holds them.
struct Held {
  std::string userId, authorizationCode, userName;
};
Held& Memory() {
  static Held held;
  return held;
}

fs::path CredentialFile(std::string_view key) { return AppleDataUtil::CredentialFolder() / std::string(key); }

}  // namespace

fs::path AppleDataUtil::CredentialFolder() { return Stage::Paths::Current().dataDir / "Credentials"; }

std::string AppleDataUtil::FormatName(const Stage::Services::PersonName& name) {
  if (name.givenName.empty()) return name.familyName;
  if (name.familyName.empty()) return name.givenName;
  return name.givenName + " " + name.familyName;
}

void AppleDataUtil::StoreCredential(std::string_view key, std::string_view value) {
  const fs::path folder = CredentialFolder();
  std::error_code error;
  fs::create_directories(folder, error);
  // The folder keeps everyone else out, also of the temporary the atomic write makes.
  if (error || ::chmod(folder.c_str(), S_IRWXU) != 0) {
    Debugger::LogError("AppleDataUtil: cannot make the credential folder " + folder.string());
    return;
  }
  const fs::path file = CredentialFile(key);
  if (const std::string failed = Stage::Files::WriteAtomically(file, value); !failed.empty()) {
    Debugger::LogError("AppleDataUtil: cannot store the credential " + std::string(key) + ": " + failed);
    return;
  }
  ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
}

void AppleDataUtil::Initialize(std::string_view appleUserId, const Stage::Services::Credential* receivedCredential,
                               bool initName) {
  Stage::Prefs::Shared().SetString(USER_ID_KEY, appleUserId);
  Memory().userId = std::string(appleUserId);
  if (!receivedCredential) {
    Debugger::Log("没收到资格证书," + std::string(appleUserId) + " 也许已经被验证!");
    return;
  }
  if (receivedCredential->kind != Stage::Services::Credential::Kind::AppleId) return;
  const auto& code = receivedCredential->authorizationCode;
  const std::string text(code.begin(), code.end());
  StoreCredential(AUTHORIZATION_CODE_KEY, text);
  Memory().authorizationCode = text;
  if (initName && receivedCredential->fullName) {
    const std::string name = FormatName(*receivedCredential->fullName);
    Stage::Prefs::Shared().SetString(USER_NAME_KEY, name);
    Memory().userName = name;
  }
}

std::string AppleDataUtil::GetAppleUserId() { return Stage::Prefs::Shared().GetString(USER_ID_KEY); }
bool AppleDataUtil::HasAppleUserId() { return Stage::Prefs::Shared().HasKey(USER_ID_KEY); }
void AppleDataUtil::DeleteAppleUserId() {
  Stage::Prefs::Shared().DeleteKey(USER_ID_KEY);
  Memory().userId.clear();
}

std::string AppleDataUtil::GetAuthorizationCode() {
  std::string error;
  auto bytes = Stage::Files::ReadWholeFile(CredentialFile(AUTHORIZATION_CODE_KEY), error);
  if (!bytes) return {};
  return {bytes->begin(), bytes->end()};
}
bool AppleDataUtil::HasAuthorizationCode() {
  std::error_code error;
  return fs::is_regular_file(CredentialFile(AUTHORIZATION_CODE_KEY), error);
}
void AppleDataUtil::DeleteAuthorizationCode() {
  std::error_code error;
  fs::remove(CredentialFile(AUTHORIZATION_CODE_KEY), error);
  Stage::Files::FlushFolder(CredentialFolder());
  Memory().authorizationCode.clear();
}

std::string AppleDataUtil::GetUserName() { return Stage::Prefs::Shared().GetString(USER_NAME_KEY); }
bool AppleDataUtil::HasUserName() { return Stage::Prefs::Shared().HasKey(USER_NAME_KEY); }
void AppleDataUtil::DeleteUserName() {
  Stage::Prefs::Shared().DeleteKey(USER_NAME_KEY);
  Memory().userName.clear();
}

}  // namespace Framework::Sdk
