#include "stage/services/SignInService.h"

#include <utility>

namespace Stage::Services {

std::string_view CredentialStateName(CredentialState state) {
  switch (state) {
    case CredentialState::Revoked: return "Revoked";
    case CredentialState::Authorized: return "Authorized";
    case CredentialState::NotFound: return "NotFound";
    case CredentialState::Transferred: return "Transferred";
  }
  return "NotFound";
}

std::string_view AuthorizationErrorName(AuthorizationErrorCode code) {
  switch (code) {
    case AuthorizationErrorCode::Unknown: return "Unknown";
    case AuthorizationErrorCode::Canceled: return "Canceled";
    case AuthorizationErrorCode::InvalidResponse: return "InvalidResponse";
    case AuthorizationErrorCode::NotHandled: return "NotHandled";
    case AuthorizationErrorCode::Failed: return "Failed";
  }
  return "Unknown";
}

void SignInService::SetCredentialsRevokedCallback(std::function<void(std::string)> revoked) {
  revoked_ = std::move(revoked);
}

SignInError SignInService::ErrorFor(const Outcome& outcome) {
  if (outcome.result == Result::Cancel)
    return {AuthorizationErrorCode::Canceled, outcome.error.empty() ? "The user canceled the sign-in" : outcome.error};
  return {AuthorizationErrorCode::Failed, outcome.error.empty() ? "The sign-in failed" : outcome.error};
}

Credential SignInService::Signed(bool withName) const {
  Credential credential;
  credential.user = account.user;
  credential.authorizationCode.assign(account.authorizationCode.begin(), account.authorizationCode.end());
  if (withName) credential.fullName = account.fullName;
  return credential;
}

void SignInService::GetCredentialState(std::string userId, std::function<void(CredentialState)> done,
                                       std::function<void(SignInError)> failed) {
  stateRequests_.push_back(userId);
  const Outcome outcome = script.Next("state");
  schedule_.After(outcome.afterFrames, [this, outcome, userId, done = std::move(done), failed = std::move(failed)] {
    if (outcome.result != Result::Succeed) {
      if (failed) failed(ErrorFor(outcome));
      return;
    }
    // Another user than the device's account is unknown to it.
    const CredentialState answer = userId == account.user ? state : CredentialState::NotFound;
    if (done) done(answer);
  });
}

void SignInService::QuickLogin(std::function<void(Credential)> done, std::function<void(SignInError)> failed) {
  ++quickLogins_;
  const Outcome outcome = script.Next("quick");
  schedule_.After(outcome.afterFrames, [this, outcome, done = std::move(done), failed = std::move(failed)] {
    if (outcome.result != Result::Succeed) {
      if (failed) failed(ErrorFor(outcome));
      return;
    }
    if (done) done(Signed(false));
  });
}

void SignInService::LoginWithAppleId(bool includeFullName, std::function<void(Credential)> done,
                                     std::function<void(SignInError)> failed) {
  ++fullLogins_;
  const Outcome outcome = script.Next("login");
  schedule_.After(outcome.afterFrames,
                  [this, outcome, includeFullName, done = std::move(done), failed = std::move(failed)] {
                    if (outcome.result != Result::Succeed) {
                      if (failed) failed(ErrorFor(outcome));
                      return;
                    }
                    if (done) done(Signed(includeFullName));
                  });
}

void SignInService::Revoke(std::string text) {
  schedule_.After(1, [this, text = std::move(text)] {
    if (revoked_) revoked_(text);
  });
}

}  // namespace Stage::Services
