#pragma once
// Ready-to-run requests of the two exchanges the game makes: a GET answered with text, and a
// POST of raw bytes answered with raw bytes and the message id of the header "meta-msgid".
// The client is a component made on first use; it only hosts the request routines.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/pattern/Singleton.h"
#include "net/GameMsg.h"
#include "net/SimpleGetMsg.h"
#include "net/StageWebRequestWrap.h"

namespace Framework::Net {

class HttpClient final : public Pattern::Singleton::SingletonBehaviorAutoGen<HttpClient> {
 public:
  static constexpr const char* kTypeName = "Framework.Net.HttpClient";
  static constexpr std::string_view MSGID = "meta-msgid";

  // Not started: call Execute on the result.
  [[nodiscard]] static std::shared_ptr<StageWebRequestWrap> CreatePost(const std::string& url,
                                                                       std::vector<std::uint8_t> data,
                                                                       std::int32_t timeout,
                                                                       GameMsg::SucceedCallback succeedCb,
                                                                       GameMsg::FailureCallback failureCb);
  [[nodiscard]] static std::shared_ptr<StageWebRequestWrap> CreateGet(const std::string& url, std::int32_t timeout,
                                                                      SimpleGetMsg::SucceedCallback succeedCb,
                                                                      SimpleGetMsg::FailureCallback failureCb);

  // Disabling the client stops every request it runs.
  void OnDisable() override { StopAllRoutines(); }

 protected:
  void OnInit() override {}
  void OnRelease() override {}
};

}  // namespace Framework::Net
