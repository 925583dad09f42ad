#pragma once
// What a finished request is handed to: success or failure (after the retries).
#include "stage/net/WebRequest.h"

namespace Framework::Net {

class RequestMsgProcessor {
 public:
  virtual ~RequestMsgProcessor() = default;
  virtual void OnSuccess(const Stage::WebRequest& request) = 0;
  virtual void OnFailure(const Stage::WebRequest& request) = 0;
};

}  // namespace Framework::Net
