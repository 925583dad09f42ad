#pragma once
// One request run as a frame routine on a host behaviour (the HttpClient): a time-out per
// attempt, optional headers, and up to `_retryTimes` retries 3 seconds apart; the outcome goes
// to a RequestMsgProcessor once. Held by shared pointer: a running attempt keeps it alive.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/RequestMsgProcessor.h"
#include "stage/core/Behaviour.h"
#include "stage/object/Ref.h"

namespace Framework::Net {

class StageWebRequestWrap : public std::enable_shared_from_this<StageWebRequestWrap> {
 public:
  static constexpr float RETRY_WAIT_TIME = 3.0f;

  explicit StageWebRequestWrap(Stage::Behaviour& behaviour) : _behaviour(behaviour) {}

  StageWebRequestWrap& SetUrl(std::string url);
  StageWebRequestWrap& SetTimeOut(std::int32_t seconds);
  StageWebRequestWrap& SetMethod(std::string method);
  StageWebRequestWrap& SetData(std::vector<std::uint8_t> raw);
  StageWebRequestWrap& SetRetryTimes(std::int32_t times);
  StageWebRequestWrap& SetMsgProcessor(std::shared_ptr<RequestMsgProcessor> processor);
  // Adds or replaces one header; a header whose name or value is empty is not sent.
  StageWebRequestWrap& SetHead(const std::string& title, const std::string& content);
  // Pairs by index over `titles`.
  StageWebRequestWrap& SetHeads(std::span<const std::string> titles, std::span<const std::string> contents);

  // Starts an attempt when the host's scene object is active; otherwise nothing happens.
  void Execute();
  // Stops the latest attempt; no handler call follows.
  void Stop();

  [[nodiscard]] std::int32_t retryTimes() const { return _retryTimes; }
  [[nodiscard]] const std::string& url() const { return _url; }
  [[nodiscard]] const std::map<std::string, std::string>& headers() const { return _header; }

 private:
  static Stage::Routine Attempt(std::shared_ptr<StageWebRequestWrap> self);

  Stage::Ref<Stage::Behaviour> _behaviour;
  Stage::RoutineHandle _routine;
  std::int32_t _retryTimes = 2;
  std::string _url;
  std::int32_t _timeout = 0;
  std::string _method;
  std::optional<std::vector<std::uint8_t>> _raw;
  std::map<std::string, std::string> _header;
  std::shared_ptr<RequestMsgProcessor> _msgProcessor;
};

}  // namespace Framework::Net
