/*
 * Hands the outcome of a finished web request to the stored callbacks, where an empty callback
 * means that outcome is dropped silently.
 */
#include "net/GameMsg.h"
#include "net/HttpClient.h"
#include "net/SimpleGetMsg.h"

namespace Framework::Net {

void GameMsg::SetCallBack(SucceedCallback succeedCb, FailureCallback failureCb) {
  _succeedCb = std::move(succeedCb);
  _failureCb = std::move(failureCb);
}

void GameMsg::OnSuccess(const Stage::WebRequest& request) {
  // The body goes out as a span, which owns nothing; a callback that wants the bytes later has to
  // copy them.
  if (_succeedCb) _succeedCb(request.GetResponseHeader(HttpClient::MSGID), request.data());
}

void GameMsg::OnFailure(const Stage::WebRequest& request) {
  if (_failureCb) _failureCb(request.error());
}

void SimpleGetMsg::SetCallBack(SucceedCallback succeedCb, FailureCallback failureCb) {
  _succeedCb = std::move(succeedCb);
  _failureCb = std::move(failureCb);
}

void SimpleGetMsg::OnSuccess(const Stage::WebRequest& request) {
  if (_succeedCb) _succeedCb(std::string(request.text()));
}

void SimpleGetMsg::OnFailure(const Stage::WebRequest& request) {
  if (_failureCb) _failureCb(request.error());
}

}  // namespace Framework::Net
