/*
 * Exposes the ads, social login and Apple sign-in singletons to Lua. BindSdkClasses runs the three
 * binders once, and a script then reaches an object through its Instance function. Calls that
 * carry script functions go through small lambdas that turn them into std::function with Callback,
 * while simpler methods are bound directly. Ads and FbSdk are handed out through Held, so Lua's
 * garbage collection has no say in their lifetime.
 */
#include "sdk/SdkBindings.h"

#include <memory>
#include <mutex>

#include "sdk/Ads.h"
#include "sdk/AppleManager.h"
#include "sdk/FbSdk.h"
#include "stage/lua/Binding.h"

namespace Framework::Sdk {
namespace {

// A script function as a callback; nil gives none.
template <class... A>
std::function<void(A...)> Callback(Stage::Lua::Function<void(A...)> f) {
  // An empty std::function lets the receiver test for a missing callback; wrapping nil in the
  // lambda would give a callback that looks set. The lambda keeps the script function for as long
  // as the callback is stored, and whatever the call returns is dropped.
  if (!f) return nullptr;
  return [f = std::move(f)](A... args) { (void)f(args...); };
}

// The singleton as the scripts hold it: a plain handle that owns nothing.
template <class T>
std::shared_ptr<T> Held() {
  // Aliasing an empty shared_ptr gives a pointer that is not null but has no control block.
  // Dropping the last handle therefore deletes nothing, and use_count stays 0, so it can't serve
  // as a sign of life.
  return std::shared_ptr<T>(std::shared_ptr<T>(), &T::Instance());
}

void BindAds() {
  auto ads = Stage::Lua::Bind<Ads>("Ads");
  ads.Function("Instance", [] { return Held<Ads>(); })
      .Method("Init", [](Ads& a, std::string appKey) { a.Init(appKey); })
      .Method("OnAvailabilityCallBack",
              [](Ads& a, Stage::Lua::Function<void(bool)> onAvailability, Stage::Lua::Function<void(int)> onReward) {
                a.OnAvailabilityCallBack(Callback(std::move(onAvailability)), Callback(std::move(onReward)));
              })
      .Method("OnIntersAdCallback",
              [](Ads& a, Stage::Lua::Function<void(int)> f) { a.OnIntersAdCallback(Callback(std::move(f))); })
      .Method("ShowRewardAds", &Ads::ShowRewardAds)
      .Method("LoadIntersAds", &Ads::LoadIntersAds)
      .Method("ShowIntersAds", &Ads::ShowIntersAds)
      .Method("Release", [](Ads& a) { a.Release(); });
  const std::pair<const char*, Ads::Type> types[] = {
      {"ADS_RESULT_NOREADY", Ads::Type::ADS_RESULT_NOREADY}, {"ADS_RESULT_FAILED", Ads::Type::ADS_RESULT_FAILED},
      {"ADS_RESULT_SUCCESS", Ads::Type::ADS_RESULT_SUCCESS}, {"ADS_RESULT_SKIP", Ads::Type::ADS_RESULT_SKIP},
      {"ADS_RESULT_FINISHT", Ads::Type::ADS_RESULT_FINISHT}, {"ADS_RESULT_SHOWING", Ads::Type::ADS_RESULT_SHOWING}};
  for (const auto& [name, type] : types) {
    // Each getter keeps its own copy of the number, since the array and the loop variables are
    // gone by the time a script reads the property.
    const int value = static_cast<int>(type);
    ads.StaticProperty(name, [value] { return value; });
  }
}

void BindFbSdk() {
  using Name2 = Stage::Lua::Function<void(std::string, std::string)>;
  Stage::Lua::Bind<FbSdk>("FbSdk")
      .Function("Instance", [] { return Held<FbSdk>(); })
      .Property("IsInited", &FbSdk::IsInited)
      .Property("IsLoggedIn", &FbSdk::IsLoggedIn)
      .Method("Init",
              [](FbSdk& fb, Stage::Lua::Function<void(bool, bool)> init, Stage::Lua::Function<void(bool)> login) {
                fb.Init(Callback(std::move(init)), Callback(std::move(login)));
              })
      .Method("Release", [](FbSdk& fb) { fb.Release(); })
      .Method("Login", &FbSdk::Login)
      .Method("Logout", &FbSdk::Logout)
      // The two values come back as two results: id, token (nil, nil without a token).
      .RawMethod("GetFbLogInfo",
                 [](lua_State* L, FbSdk& fb) {
                   // Both values are pushed even when empty, because the returned 2 tells Lua how
                   // many results to take from the stack. The order of the pushes is the order the
                   // script receives: id first, then token.
                   const FbSdk::LogInfo info = fb.GetFbLogInfo();
                   Stage::Lua::Push(L, info.fbId);
                   Stage::Lua::Push(L, info.fbToken);
                   return 2;
                 })
      .Method("GetFbUserInfo", [](FbSdk& fb, Name2 f) { fb.GetFbUserInfo(Callback(std::move(f))); })
      .Method("FBInvite",
              [](FbSdk& fb, std::optional<std::string> message, std::optional<std::string> title,
                 Stage::Lua::Function<void(std::string)> done) {
                // A missing title becomes empty text, whereas a missing message stays none and
                // reaches FBInvite as such. The title's temporary string lasts until the call
                // returns, so the view passed in is valid during the call only.
                fb.FBInvite(std::move(message), title.value_or(""), Callback(std::move(done)));
              })
      .Method("FBShareLink",
              [](FbSdk& fb, std::string uri, std::string title, std::string desc, std::string picUri,
                 Stage::Lua::Function<void(std::string)> succeed, Stage::Lua::Function<void(bool, std::string)> fail) {
                fb.FBShareLink(uri, title, desc, picUri, Callback(std::move(succeed)), Callback(std::move(fail)));
              })
      .Method("FBGetAPPLinkUrl", &FbSdk::FBGetAPPLinkUrl)
      .Method("SetFbIcon",
              [](FbSdk& fb, Stage::Component* com, std::string url, std::string fbId) { fb.SetFbIcon(com, url, fbId); })
      .Method("DeleteFbIcon", &FbSdk::DeleteFbIcon);
}

// Unlike the other two binders, this one gives Bind no name and returns the result of
// AppleManager::Instance as it is, without Held.
void BindAppleManager() {
  Stage::Lua::Bind<AppleManager>()
      .Function("Instance", [] { return AppleManager::Instance(); })
      .Property("IsCurrentPlatformSupported", &AppleManager::IsCurrentPlatformSupported)
      .Property("UserId", &AppleManager::UserId)
      .Property("Code", &AppleManager::Code)
      .Property("UserName", &AppleManager::UserName)
      .Method("Initialize",
              [](AppleManager& m, Stage::Lua::Function<void(bool, bool)> init, Stage::Lua::Function<void(bool)> login) {
                m.Initialize(Callback(std::move(init)), Callback(std::move(login)));
              })
      .Method("SignInWithApple",
              [](AppleManager& m, Stage::Lua::Function<void(bool)> f) { m.SignInWithApple(Callback(std::move(f))); })
      .Method("ClearCache", &AppleManager::ClearCache);
}

}  // namespace

void BindSdkClasses() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished, so none goes on with half the
  // classes bound. If a binder throws, the flag stays unset and the next call runs all three
  // again.
  std::call_once(once, [] {
    BindAds();
    BindFbSdk();
    BindAppleManager();
  });
}

}  // namespace Framework::Sdk
