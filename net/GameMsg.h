#pragma once
// The answer of a POST exchange: the message id from the response header "meta-msgid" and the
// raw body; or the error text.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "net/RequestMsgProcessor.h"

namespace Framework::Net {

class GameMsg final : public RequestMsgProcessor {
 public:
  using SucceedCallback = std::function<void(const std::string& msgId, std::span<const std::uint8_t> data)>;
  using FailureCallback = std::function<void(const std::string& error)>;

  void SetCallBack(SucceedCallback succeedCb, FailureCallback failureCb);
  void OnSuccess(const Stage::WebRequest& request) override;
  void OnFailure(const Stage::WebRequest& request) override;

 private:
  SucceedCallback _succeedCb;
  FailureCallback _failureCb;
};

}  // namespace Framework::Net
