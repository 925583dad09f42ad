#pragma once
// One timeline of what the view animators call and log, in order, on the manual clock.
#include <string>
#include <vector>

#include <memory>

#include "framework/logging/Debugger.h"
#include "stage/anim/AnimationClip.h"
#include "stage/anim/DataRef.h"
#include "stage/log/Log.h"
#include "stage/time/Time.h"
#include "ui/anim/UIAnimatorBase.h"

namespace Testing {

// Engine log lines and the system log's lines both land in it, as "log:<text>".
class Recorder {
 public:
  Recorder() {
    Stage::Log::SetEchoToStandardError(false);
    token_ = Stage::Log::Subscribe([this](std::string_view text, std::string_view, Stage::LogLevel) {
      seen.push_back("log:" + std::string(text));
    });
    previous_ = Framework::Debugger::Debugger::logger.exchange(std::make_shared<Sink>(*this));
  }
  ~Recorder() {
    Framework::Debugger::Debugger::logger.store(previous_);
    Stage::Log::Unsubscribe(token_);
    Stage::Log::SetEchoToStandardError(true);
  }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // A callback that records `name` and the game time it came at.
  UIAnimatorBase::Callback operator()(std::string name) {
    return [this, name = std::move(name)] {
      seen.push_back(name);
      at.push_back(Stage::Time::time());
    };
  }
  // The entries since the last Take, and forgets them.
  std::vector<std::string> Take() {
    auto out = std::move(seen);
    seen.clear();
    return out;
  }

  std::vector<std::string> seen;
  std::vector<double> at;

 private:
  struct Sink : Framework::Debugger::ILogger {
    explicit Sink(Recorder& r) : recorder(r) {}
    void Log(std::string msg, std::string, Stage::LogLevel) override { recorder.seen.push_back("log:" + msg); }
    Recorder& recorder;
  };
  Stage::Log::Token token_ = 0;
  std::shared_ptr<Framework::Debugger::ILogger> previous_;
};

// A clip moving the object's x from `from` to `to` in `length` seconds.
inline Stage::DataRef<Stage::AnimationClip> Move(std::string name, float length, float from, float to,
                                                 Stage::WrapMode mode = Stage::WrapMode::Default) {
  Stage::AnimationClip clip;
  clip.wrapMode = mode;
  clip.curves.push_back(Stage::ClipCurve{.type = "Transform",
                                         .property = "localPosition.x",
                                         .keys = {{.time = 0, .value = {from}}, {.time = length, .value = {to}}}});
  return Stage::AnimationClip::Make(std::move(name), std::move(clip));
}

}  // namespace Testing
