#pragma once
// One HTTP(S) or file request, run by the network module on the main thread: each frame
// advances every running transfer. Set it up, Send() it, then read its state once isDone()
// holds; a frame routine can `co_await` the request or the operation Send() returns.
// Destroying or disposing the request stops its transfer at once, with no handler call after.
//
// URLs: http://, https:// (the peer and host are always verified; see Network for an extra
// trust anchor) and file:// (GET and HEAD only). Redirects are followed between http and
// https only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stage/net/DownloadHandler.h"
#include "stage/net/WebRequestResult.h"

namespace Stage {

namespace detail {
struct Transfer;
}

// What Send() returns: done once the request ended, with its download progress.
class WebRequestOperation {
 public:
  explicit WebRequestOperation(std::shared_ptr<const detail::Transfer> transfer) : transfer_(std::move(transfer)) {}
  [[nodiscard]] bool isDone() const;
  [[nodiscard]] float progress() const;

 private:
  std::shared_ptr<const detail::Transfer> transfer_;
};

class WebRequest {
 public:
  static constexpr std::string_view kGet = "GET";
  static constexpr std::string_view kPost = "POST";
  static constexpr std::string_view kPut = "PUT";
  static constexpr std::string_view kHead = "HEAD";
  static constexpr std::string_view kDelete = "DELETE";

  WebRequest();
  explicit WebRequest(std::string url, std::string method = "GET", std::unique_ptr<DownloadHandler> handler = {});
  ~WebRequest();
  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // A GET whose body is kept in memory.
  [[nodiscard]] static WebRequest Get(std::string url);
  // A POST of raw bytes whose answer is kept in memory.
  [[nodiscard]] static WebRequest Post(std::string url, std::vector<std::uint8_t> body,
                                       std::string_view contentType = "application/octet-stream");
  // The file:// URL of a local path, with the bytes a URL cannot hold escaped.
  [[nodiscard]] static std::string FileUrl(const std::filesystem::path& path);

  // Set-up; ignored with a logged error once the request was sent.
  void SetUrl(std::string url);
  void SetMethod(std::string method);
  // Adds or replaces one header (names compare case-insensitively). A name that is not an
  // HTTP token, or a value holding a line break, is refused with a logged error: false.
  bool SetRequestHeader(std::string_view name, std::string_view value);
  // Sends these bytes as the body ("Content-Type: application/octet-stream" unless set).
  void SetUploadData(std::vector<std::uint8_t> body);
  // Whole-request time-out in seconds of the app's unscaled clock; 0 or less: none.
  void SetTimeout(int seconds);
  // Redirects followed at most; 0 follows none.
  void SetRedirectLimit(int redirects);
  void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);

  [[nodiscard]] const std::string& url() const;
  [[nodiscard]] const std::string& method() const;
  [[nodiscard]] std::string GetRequestHeader(std::string_view name) const;
  [[nodiscard]] int timeout() const;
  [[nodiscard]] DownloadHandler* downloadHandler() const;

  // Starts the transfer with the current app's network module (without an app it ends at
  // once with an error). Once only: a second call logs an error and returns the first
  // operation's state.
  std::shared_ptr<WebRequestOperation> Send();
  // Stops a running transfer: it ends with "Request aborted", no handler call follows.
  void Abort();
  // Stops the transfer and drops the handler; the request keeps its outcome for reading.
  void Dispose();

  [[nodiscard]] bool isDone() const;
  [[nodiscard]] bool isDisposed() const;
  [[nodiscard]] WebRequestResult result() const;
  [[nodiscard]] bool isNetworkError() const { return result() == WebRequestResult::ConnectionError; }
  [[nodiscard]] bool isHttpError() const { return result() == WebRequestResult::ProtocolError; }
  // Empty on success; otherwise what went wrong, for people.
  [[nodiscard]] const std::string& error() const;
  // The HTTP status of the final answer; 0 before one came and for file:// URLs.
  [[nodiscard]] long responseCode() const;
  // The final answer's header (case-insensitive name; repeated headers joined by ", ");
  // empty when absent.
  [[nodiscard]] std::string GetResponseHeader(std::string_view name) const;
  [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& responseHeaders() const;
  // 0…1 of the announced body (0 while unknown); 1 once succeeded.
  [[nodiscard]] float downloadProgress() const;
  [[nodiscard]] std::uint64_t downloadedBytes() const;
  [[nodiscard]] float uploadProgress() const;
  [[nodiscard]] std::uint64_t uploadedBytes() const;
  // The body kept by the download handler (memory handlers); empty for others.
  [[nodiscard]] std::span<const std::uint8_t> data() const;
  [[nodiscard]] std::string_view text() const;

 private:
  [[nodiscard]] bool Editable(std::string_view what) const;

  std::shared_ptr<detail::Transfer> transfer_;
  std::shared_ptr<WebRequestOperation> operation_;
};

}  // namespace Stage
