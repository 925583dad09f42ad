#pragma once
// Where a web request puts the body it receives. The request calls a handler on the main
// thread, from the frame that advances the transfers; no call comes after the request is
// aborted or disposed.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Stage {

class DownloadHandler {
 public:
  DownloadHandler() = default;
  virtual ~DownloadHandler() = default;
  DownloadHandler(const DownloadHandler&) = delete;
  DownloadHandler& operator=(const DownloadHandler&) = delete;

  // The answer announced this many body bytes, before its first chunk. Not called when the
  // length is unknown.
  virtual void ReceiveContentLength(std::uint64_t length) { (void)length; }
  // One chunk of the body, valid only during the call. False stops the transfer: the
  // request ends with a data-processing error.
  virtual bool ReceiveData(std::span<const std::uint8_t> data) = 0;
  // The transfer ended by itself (successfully or not; read the request for which).
  virtual void CompleteContent() {}

  // Called by the request when the transfer ended by itself; the default calls
  // CompleteContent. False: the handler could not finish its work (see error()).
  virtual bool TransferEnded(bool succeeded) {
    (void)succeeded;
    CompleteContent();
    return true;
  }
  // Whether the bodies of HTTP error answers (status 400 and up) reach this handler.
  [[nodiscard]] virtual bool wantsErrorBodies() const { return true; }

  // The body kept in memory by handlers that keep one; empty otherwise.
  [[nodiscard]] virtual std::span<const std::uint8_t> data() const { return {}; }
  [[nodiscard]] std::string_view text() const {
    const auto bytes = data();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  // Why the handler refused data or could not finish; empty when it did not.
  [[nodiscard]] virtual std::string error() const { return {}; }
};

}  // namespace Stage
