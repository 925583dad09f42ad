/*
 * Builds POST and GET requests by pairing a message handler, which keeps the caller's callbacks,
 * with a request wrap hosted by the client singleton.
 */
#include "net/HttpClient.h"

namespace Framework::Net {

std::shared_ptr<StageWebRequestWrap> HttpClient::CreatePost(const std::string& url, std::vector<std::uint8_t> data,
                                                            std::int32_t timeout, GameMsg::SucceedCallback succeedCb,
                                                            GameMsg::FailureCallback failureCb) {
  auto handler = std::make_shared<GameMsg>();
  handler->SetCallBack(std::move(succeedCb), std::move(failureCb));
  auto wrap = std::make_shared<StageWebRequestWrap>(Instance());
  // The body is moved along rather than copied, since data is this function's own parameter. The
  // handler goes in last and carries both callbacks with it.
  wrap->SetUrl(url).SetMethod("POST").SetData(std::move(data)).SetTimeOut(timeout).SetMsgProcessor(std::move(handler));
  return wrap;
}

std::shared_ptr<StageWebRequestWrap> HttpClient::CreateGet(const std::string& url, std::int32_t timeout,
                                                           SimpleGetMsg::SucceedCallback succeedCb,
                                                           SimpleGetMsg::FailureCallback failureCb) {
  auto handler = std::make_shared<SimpleGetMsg>();
  handler->SetCallBack(std::move(succeedCb), std::move(failureCb));
  auto wrap = std::make_shared<StageWebRequestWrap>(Instance());
  // Same chain as the POST but without SetData, so no body is set.
  wrap->SetUrl(url).SetMethod("GET").SetTimeOut(timeout).SetMsgProcessor(std::move(handler));
  return wrap;
}

}  // namespace Framework::Net
