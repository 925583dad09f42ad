#pragma once
// A handler driven by code of its own: a receive callback for each chunk and a complete
// callback when the transfer ends. Either derive and override ReceiveData / CompleteContent,
// or pass the two callbacks.
#include <functional>

#include "stage/net/DownloadHandler.h"

namespace Stage {

class DownloadHandlerScript : public DownloadHandler {
 public:
  // Returns false to stop the transfer.
  using Receive = std::function<bool(std::span<const std::uint8_t> data)>;
  using Complete = std::function<void()>;

  DownloadHandlerScript() = default;
  explicit DownloadHandlerScript(Receive receive, Complete complete = {})
      : receive_(std::move(receive)), complete_(std::move(complete)) {}

  bool ReceiveData(std::span<const std::uint8_t> data) override { return !receive_ || receive_(data); }
  void CompleteContent() override {
    if (complete_) complete_();
  }

 private:
  Receive receive_;
  Complete complete_;
};

}  // namespace Stage
