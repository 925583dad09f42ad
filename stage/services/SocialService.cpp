#include "stage/services/SocialService.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace Stage::Services {

SocialService::SocialService(App& app) : app_(app) {
  hook_ = app_.AddHook(FramePhase::EarlyUpdate, [this] { schedule_.Advance(); });
}

SocialService::~SocialService() { app_.RemoveHook(hook_); }

void SocialService::Fill(SocialResult& result, const Outcome& outcome, std::string_view what) {
  if (outcome.result == Result::Fail)
    result.error = outcome.error.empty() ? std::string(what) + " failed" : outcome.error;
  if (outcome.result == Result::Cancel) {
    result.cancelled = true;
    result.rawResult = R"({"cancelled":true})";
  }
}

void SocialService::Init(std::function<void()> onInitComplete) {
  const Outcome outcome = script.Next("init");
  schedule_.After(outcome.afterFrames, [this, outcome, done = std::move(onInitComplete)] {
    initialized_ = outcome.result == Result::Succeed;
    if (done) done();
  });
}

void SocialService::LogInWithReadPermissions(std::vector<std::string> permissions,
                                             std::function<void(LoginResult)> done) {
  permissions_ = std::move(permissions);
  const Outcome outcome = script.Next("login");
  schedule_.After(outcome.afterFrames, [this, outcome, done = std::move(done)] {
    LoginResult result;
    Fill(result, outcome, "login");
    if (outcome.result == Result::Succeed) {
      token_ = AccessToken{user.id, user.token};
      result.accessToken = token_;
      result.rawResult = nlohmann::json{{"user_id", user.id}, {"access_token", user.token}}.dump();
    }
    if (done) done(std::move(result));
  });
}

void SocialService::LogOut() { token_.reset(); }

void SocialService::GraphRequest(std::string path, std::string method, std::function<void(SocialResult)> done) {
  graphPaths_.push_back(path);
  const Outcome outcome = script.Next("graph");
  schedule_.After(outcome.afterFrames, [this, outcome, path, method, done = std::move(done)] {
    SocialResult result;
    Fill(result, outcome, "graph request");
    if (outcome.result == Result::Succeed) {
      if (!token_) {
        result.error = "graph request: no access token";
      } else if (graphReply) {
        result.rawResult = *graphReply;
      } else if (method == "GET" && path.rfind("me?", 0) == 0) {
        result.rawResult =
            nlohmann::json{{"id", user.id}, {"name", user.name}, {"picture", {{"data", {{"url", user.pictureUrl}}}}}}
                .dump();
      } else {
        result.error = "graph request: unknown path " + path;
      }
    }
    if (done) done(std::move(result));
  });
}

void SocialService::AppRequest(std::string message, std::string title, std::function<void(SocialResult)> done) {
  requests_.push_back({message, title});
  const Outcome outcome = script.Next("request");
  const auto number = requests_.size();
  schedule_.After(outcome.afterFrames, [outcome, number, done = std::move(done)] {
    SocialResult result;
    Fill(result, outcome, "app request");
    if (outcome.result == Result::Succeed)
      result.rawResult = nlohmann::json{{"request", "request-" + std::to_string(number)}, {"to", {}}}.dump();
    else if (outcome.result == Result::Fail)
      result.rawResult = nlohmann::json{{"error", result.error}}.dump();
    if (done) done(std::move(result));
  });
}

void SocialService::ShareLink(std::string contentUrl, std::string title, std::string description, std::string photoUrl,
                              std::function<void(ShareResult)> done) {
  shares_.push_back({contentUrl, title, description, photoUrl});
  const Outcome outcome = script.Next("share");
  schedule_.After(outcome.afterFrames, [this, outcome, done = std::move(done)] {
    ShareResult result;
    Fill(result, outcome, "share");
    if (outcome.result == Result::Succeed) {
      result.postId = "post-" + std::to_string(++posts_);
      result.rawResult = nlohmann::json{{"postId", result.postId}}.dump();
    }
    if (done) done(std::move(result));
  });
}

void SocialService::GetAppLink(std::function<void(AppLinkResult)> done) {
  const Outcome outcome = script.Next("applink");
  schedule_.After(outcome.afterFrames, [this, outcome, done = std::move(done)] {
    AppLinkResult result;
    Fill(result, outcome, "app link");
    if (outcome.result == Result::Succeed) {
      result.url = appLinkUrl;
      result.targetUrl = appLinkTargetUrl;
      result.ref = appLinkRef;
      result.rawResult =
          nlohmann::json{{"url", appLinkUrl}, {"target_url", appLinkTargetUrl}, {"ref", appLinkRef}}.dump();
    }
    if (done) done(std::move(result));
  });
}

}  // namespace Stage::Services
