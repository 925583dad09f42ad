#pragma once
// The stand-in for the sign-in service: platform support, the credential state of a user id,
// a quick login, the full sign-in sheet (with the full name), cancellation and the notice that
// the user revoked the app's access. The client answers only while it is pumped (Update, once
// a frame), after the frames its outcome script says ("state", "quick", "login").
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/services/Outcome.h"
#include "stage/time/App.h"

namespace Stage::Services {

enum class CredentialState { Revoked, Authorized, NotFound, Transferred };
[[nodiscard]] std::string_view CredentialStateName(CredentialState state);

enum class AuthorizationErrorCode { Unknown, Canceled, InvalidResponse, NotHandled, Failed };
[[nodiscard]] std::string_view AuthorizationErrorName(AuthorizationErrorCode code);

struct SignInError {
  AuthorizationErrorCode code = AuthorizationErrorCode::Unknown;
  std::string text;
};

struct PersonName {
  std::string givenName;
  std::string familyName;
};

struct Credential {
  enum class Kind { AppleId, Password };
  Kind kind = Kind::AppleId;
  std::string user;
  std::vector<std::uint8_t> authorizationCode;  // Apple ID credentials only
  std::optional<PersonName> fullName;           // asked for and given on the first full sign-in only
};

// The account signed in on the device.
struct SignInAccount {
  std::string user = "000123.abcdef.0456";
  std::string authorizationCode = "c0de-0001";
  PersonName fullName{"Test", "Player"};
};

class SignInService : public AppModule {
 public:
  explicit SignInService(App& app) { (void)app; }

  // --- What the game calls.
  [[nodiscard]] bool isCurrentPlatformSupported() const { return supported; }
  void SetCredentialsRevokedCallback(std::function<void(std::string)> revoked);
  void GetCredentialState(std::string userId, std::function<void(CredentialState)> done,
                          std::function<void(SignInError)> failed);
  void QuickLogin(std::function<void(Credential)> done, std::function<void(SignInError)> failed);
  void LoginWithAppleId(bool includeFullName, std::function<void(Credential)> done,
                        std::function<void(SignInError)> failed);
  // Delivers what is due; the game pumps once a frame.
  void Update() { schedule_.Advance(); }

  // --- What tests and the console steer and read.
  bool supported = true;
  SignInAccount account;
  // The state "state" answers on success (Authorized unless set).
  CredentialState state = CredentialState::Authorized;
  OutcomeScript script;
  // The user revokes the app's access: the handler hears it on the next pump.
  void Revoke(std::string text = "Credentials revoked");

  [[nodiscard]] const std::vector<std::string>& stateRequests() const { return stateRequests_; }
  [[nodiscard]] int quickLogins() const { return quickLogins_; }
  [[nodiscard]] int fullLogins() const { return fullLogins_; }
  [[nodiscard]] bool hasRevokedHandler() const { return static_cast<bool>(revoked_); }
  [[nodiscard]] std::size_t pending() const { return schedule_.pending(); }

 private:
  [[nodiscard]] Credential Signed(bool withName) const;
  static SignInError ErrorFor(const Outcome& outcome);

  FrameSchedule schedule_;
  std::function<void(std::string)> revoked_;
  std::vector<std::string> stateRequests_;
  int quickLogins_ = 0;
  int fullLogins_ = 0;
};

}  // namespace Stage::Services
