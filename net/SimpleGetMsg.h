#pragma once
// The answer of a GET exchange as text; or the error text.
#include <functional>
#include <string>
#include <string_view>

#include "net/RequestMsgProcessor.h"

namespace Framework::Net {

class SimpleGetMsg final : public RequestMsgProcessor {
 public:
  using SucceedCallback = std::function<void(const std::string& text)>;
  using FailureCallback = std::function<void(const std::string& error)>;

  void SetCallBack(SucceedCallback succeedCb, FailureCallback failureCb);
  void OnSuccess(const Stage::WebRequest& request) override;
  void OnFailure(const Stage::WebRequest& request) override;

 private:
  SucceedCallback _succeedCb;
  FailureCallback _failureCb;
};

}  // namespace Framework::Net
