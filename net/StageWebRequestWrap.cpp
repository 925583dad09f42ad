/*
 * Collects a request's settings through chained setters and runs them as a coroutine on the host
 * behaviour. Execute starts Attempt, which builds a fresh WebRequest from the stored fields. A
 * failed attempt waits and calls Execute again while retries remain; otherwise the processor, if
 * set, gets the outcome.
 */
#include "net/StageWebRequestWrap.h"

#include "stage/core/SceneObject.h"
#include "stage/net/DownloadHandlerBuffer.h"
#include "stage/net/WebRequest.h"

namespace Framework::Net {

StageWebRequestWrap& StageWebRequestWrap::SetUrl(std::string url) {
  _url = std::move(url);
  return *this;
}
StageWebRequestWrap& StageWebRequestWrap::SetTimeOut(std::int32_t seconds) {
  _timeout = seconds;
  return *this;
}
StageWebRequestWrap& StageWebRequestWrap::SetMethod(std::string method) {
  _method = std::move(method);
  return *this;
}
StageWebRequestWrap& StageWebRequestWrap::SetData(std::vector<std::uint8_t> raw) {
  _raw = std::move(raw);
  return *this;
}
StageWebRequestWrap& StageWebRequestWrap::SetRetryTimes(std::int32_t times) {
  _retryTimes = times;
  return *this;
}
StageWebRequestWrap& StageWebRequestWrap::SetMsgProcessor(std::shared_ptr<RequestMsgProcessor> processor) {
  _msgProcessor = std::move(processor);
  return *this;
}
StageWebRequestWrap& StageWebRequestWrap::SetHead(const std::string& title, const std::string& content) {
  _header[title] = content;
  return *this;
}
StageWebRequestWrap& StageWebRequestWrap::SetHeads(std::span<const std::string> titles,
                                                   std::span<const std::string> contents) {
  // Surplus contents are ignored and a missing one becomes empty: titles {A, B} with contents {1}
  // store B as "", which Attempt then leaves out.
  for (std::size_t i = 0; i < titles.size(); ++i) SetHead(titles[i], i < contents.size() ? contents[i] : std::string{});
  return *this;
}

void StageWebRequestWrap::Execute() {
  if (!_behaviour || !_behaviour->sceneObject().activeInHierarchy()) return;
  // shared_from_this needs the wrap to be owned by a shared_ptr already, or it throws
  // bad_weak_ptr.
  _routine = _behaviour->StartRoutine(Attempt(shared_from_this()));
}

void StageWebRequestWrap::Stop() {
  if (_behaviour && _routine) _behaviour->StopRoutine(_routine);
}

// Taking `self` by value copies it into the coroutine frame, which outlives the call to Execute.
Stage::Routine StageWebRequestWrap::Attempt(std::shared_ptr<StageWebRequestWrap> self) {
  Stage::WebRequest request(self->_url, self->_method, std::make_unique<Stage::DownloadHandlerBuffer>());
  if (self->_raw) request.SetUploadData(*self->_raw);
  request.SetTimeout(self->_timeout);
  for (const auto& [name, value] : self->_header)
    if (!name.empty() && !value.empty()) request.SetRequestHeader(name, value);
  co_await request.Send();
  if (request.isHttpError() || request.isNetworkError()) {
    if (self->_retryTimes > 0) {
      co_await Stage::WaitForSeconds{static_cast<double>(RETRY_WAIT_TIME)};
      // Execute repeats the active check and points _routine at the new attempt, the one Stop then
      // reaches. Starting from 2, the counter allows three attempts before OnFailure.
      self->Execute();
      --self->_retryTimes;
      co_return;
    }
    if (self->_msgProcessor) self->_msgProcessor->OnFailure(request);
  } else if (self->_msgProcessor) {
    self->_msgProcessor->OnSuccess(request);
  }
}

}  // namespace Framework::Net
