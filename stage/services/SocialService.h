#pragma once
// The stand-in for the social login service: start-up, login with read permissions, logout,
// the access token, graph requests (the user's id, name and picture address), app requests,
// link sharing and the deferred app link. Every answer comes on the frame clock, as its
// outcome script says ("init", "login", "graph", "request", "share", "applink").
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stage/services/Outcome.h"
#include "stage/time/App.h"

namespace Stage::Services {

struct AccessToken {
  std::string userId;
  std::string tokenString;
};

// What every answer carries.
struct SocialResult {
  std::string error;  // empty on success
  bool cancelled = false;
  std::string rawResult;
};

struct LoginResult : SocialResult {
  std::optional<AccessToken> accessToken;
};

struct ShareResult : SocialResult {
  std::string postId;
};

struct AppLinkResult : SocialResult {
  std::string ref;
  std::string targetUrl;
  std::string url;
};

// The user the service logs in, and what its graph knows of them.
struct SocialUser {
  std::string id = "10001";
  std::string name = "Test Player";
  std::string pictureUrl;
  std::string token = "token-10001";
};

class SocialService : public AppModule {
 public:
  explicit SocialService(App& app);
  ~SocialService() override;
  SocialService(const SocialService&) = delete;
  SocialService& operator=(const SocialService&) = delete;

  // --- What the game calls.
  void Init(std::function<void()> onInitComplete);
  [[nodiscard]] bool isInitialized() const { return initialized_; }
  [[nodiscard]] bool isLoggedIn() const { return token_.has_value(); }
  void LogInWithReadPermissions(std::vector<std::string> permissions, std::function<void(LoginResult)> done);
  void LogOut();
  [[nodiscard]] std::optional<AccessToken> currentAccessToken() const { return token_; }
  // The reply of "me?fields=..." is the user's fields as JSON; another path has no reply.
  void GraphRequest(std::string path, std::string method, std::function<void(SocialResult)> done);
  void AppRequest(std::string message, std::string title, std::function<void(SocialResult)> done);
  void ShareLink(std::string contentUrl, std::string title, std::string description, std::string photoUrl,
                 std::function<void(ShareResult)> done);
  void GetAppLink(std::function<void(AppLinkResult)> done);

  // --- What tests and the console steer and read.
  OutcomeScript script;
  SocialUser user;
  // Replaces the graph's reply text (for replies that lack fields or are not JSON).
  std::optional<std::string> graphReply;
  // The app link the game was opened with; empty when it was opened plainly.
  std::string appLinkUrl;
  std::string appLinkTargetUrl;
  std::string appLinkRef;

  [[nodiscard]] const std::vector<std::string>& lastPermissions() const { return permissions_; }
  [[nodiscard]] const std::vector<std::string>& graphPaths() const { return graphPaths_; }
  struct Shared {
    std::string contentUrl, title, description, photoUrl;
  };
  [[nodiscard]] const std::vector<Shared>& shares() const { return shares_; }
  struct Request {
    std::string message, title;
  };
  [[nodiscard]] const std::vector<Request>& requests() const { return requests_; }
  [[nodiscard]] std::size_t pending() const { return schedule_.pending(); }

 private:
  // The common part of a result for an outcome.
  static void Fill(SocialResult& result, const Outcome& outcome, std::string_view what);

  App& app_;
  App::HookId hook_ = 0;
  FrameSchedule schedule_;
  bool initialized_ = false;
  std::optional<AccessToken> token_;
  std::vector<std::string> permissions_;
  std::vector<std::string> graphPaths_;
  std::vector<Shared> shares_;
  std::vector<Request> requests_;
  int posts_ = 0;
};

}  // namespace Stage::Services
