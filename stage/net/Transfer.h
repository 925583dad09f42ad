#pragma once
// Internal: one web request's state, shared by the request, its operation and the network
// module while the transfer runs. Not part of the stage/net interface.
#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stage/net/DownloadHandler.h"
#include "stage/net/WebRequestResult.h"

namespace Stage {
class Network;
}

namespace Stage::detail {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Transfer {
  Transfer() = default;
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // What to send.
  std::string url;
  std::string method = "GET";
  HeaderList requestHeaders;
  std::vector<std::uint8_t> body;
  bool hasBody = false;
  int timeoutSeconds = 0;
  int redirectLimit = 32;
  std::unique_ptr<DownloadHandler> handler;

  // While running.
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  Network* network = nullptr;  // the module that runs it; null once it is gone
  double deadline = 0;         // on the app's unscaled clock; 0 for none
  bool remote = false;         // goes over the network (http, https)
  bool sent = false;
  bool bodyStarted = false;
  bool discardBody = false;
  bool stopped = false;  // aborted or disposed: no handler call any more
  bool disposed = false;
  int handlerCalls = 0;  // handler methods on the stack
  char curlError[CURL_ERROR_SIZE] = {};
  std::string handlerError;
  std::string startError;  // found before the transfer could start

  // What came back.
  WebRequestResult result = WebRequestResult::InProgress;
  std::string error;
  long responseCode = 0;
  std::string statusLine;
  HeaderList responseHeaders;
  std::uint64_t downloadedBytes = 0;
  std::int64_t expectedBytes = -1;
  std::uint64_t uploadedBytes = 0;

  [[nodiscard]] bool done() const { return result != WebRequestResult::InProgress; }
  [[nodiscard]] float downloadProgress() const;
  [[nodiscard]] float uploadProgress() const;

  // Builds the easy handle from the request; false (and startError) when it cannot run.
  bool Prepare(const std::string& extraCaFile);
  // Sets the outcome and tells the handler; the easy handle is already out of the multi.
  void Finish(WebRequestResult outcome, std::string errorText);
  // Sets the outcome from curl's code and the answer's status.
  void FinishFromCurl(CURLcode code);
  // Frees the easy handle and its header list.
  void ReleaseHandle();
  // Drops the handler unless one of its methods is running (then the caller drops it).
  void ReleaseHandlerWhenIdle();

  // The callbacks curl calls during a perform.
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow);
};

// Marks a handler method on the stack, so a dispose inside it waits until it returns.
class HandlerCall {
 public:
  explicit HandlerCall(Transfer& t) : t_(t) { ++t_.handlerCalls; }
  ~HandlerCall() {
    if (--t_.handlerCalls == 0 && t_.disposed) t_.handler.reset();
  }
  HandlerCall(const HandlerCall&) = delete;
  HandlerCall& operator=(const HandlerCall&) = delete;

 private:
  Transfer& t_;
};

// The error texts requests report.
namespace WebErrors {
inline constexpr const char* kAborted = "Request aborted";
inline constexpr const char* kTimeout = "Request timeout";
inline constexpr const char* kNotReachable = "Cannot connect to destination host: the network is not reachable";
}  // namespace WebErrors

}  // namespace Stage::detail
