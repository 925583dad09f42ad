/*
 * Gives callers a movable handle on a shared Transfer: setters write to it until Send, and getters
 * read from it afterwards. Send locks the settings, creates the operation that watches the same
 * Transfer and passes shared ownership to the current app's Network module. Abort and Dispose
 * first record the stop in the Transfer and then tell that module. A moved-from request has no
 * Transfer, so each public method has a harmless answer for null.
 */
#include "stage/net/WebRequest.h"

#include <algorithm>
#include <cctype>

#include "stage/log/Log.h"
#include "stage/net/DownloadHandlerBuffer.h"
#include "stage/net/Network.h"
#include "stage/net/Transfer.h"

namespace Stage {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// An HTTP token: visible ASCII without separators.
bool IsHeaderName(std::string_view name) {
  // Space and control characters already fail the range test below, as do DEL and non-ASCII bytes.
  // "X-Id" passes; "X Id" and "X:Id" do not.
  constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
  return !name.empty() && std::ranges::all_of(name, [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && kSeparators.find(c) == std::string_view::npos;
  });
}

// A line break would end the header early and start another one, and a zero byte would cut the C
// string handed to curl.
bool IsHeaderValue(std::string_view value) {
  return value.find_first_of("\r\n") == std::string_view::npos && value.find('\0') == std::string_view::npos;
}

// Getters that return references need an object that outlives the call when there is no Transfer.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

// An operation without a Transfer counts as done, so code waiting on it does not wait forever.
// Send returns such an operation for a moved-from request.
bool WebRequestOperation::isDone() const { return !transfer_ || transfer_->done(); }
float WebRequestOperation::progress() const { return transfer_ ? transfer_->downloadProgress() : 1.0f; }

WebRequest::WebRequest() : transfer_(std::make_shared<detail::Transfer>()) {}

WebRequest::WebRequest(std::string url, std::string method, std::unique_ptr<DownloadHandler> handler) : WebRequest() {
  transfer_->url = std::move(url);
  transfer_->method = std::move(method);
  transfer_->handler = std::move(handler);
}

WebRequest::~WebRequest() { Dispose(); }

// Only the pointer moves. The Transfer keeps its address, so a running request can be moved
// without upsetting the pointers curl holds.
WebRequest::WebRequest(WebRequest&& other) noexcept
    : transfer_(std::exchange(other.transfer_, nullptr)), operation_(std::move(other.operation_)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    // The request being replaced is stopped first; otherwise its transfer could run on with no
    // owner left to abort it.
    Dispose();
    transfer_ = std::exchange(other.transfer_, nullptr);
    operation_ = std::move(other.operation_);
  }
  return *this;
}

WebRequest WebRequest::Get(std::string url) {
  return WebRequest(std::move(url), "GET", std::make_unique<DownloadHandlerBuffer>());
}

WebRequest WebRequest::Post(std::string url, std::vector<std::uint8_t> body, std::string_view contentType) {
  WebRequest request(std::move(url), "POST", std::make_unique<DownloadHandlerBuffer>());
  request.SetUploadData(std::move(body));
  // An empty content type sets no header, and Prepare then adds its octet-stream default for HTTP.
  // The same happens when SetRequestHeader refuses the given value.
  if (!contentType.empty()) request.SetRequestHeader("Content-Type", contentType);
  return request;
}

std::string WebRequest::FileUrl(const std::filesystem::path& path) {
  constexpr std::string_view kKeep = "-._~/!$&'()*+,;=:@";
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char c : std::filesystem::absolute(path).generic_string()) {
    const auto u = static_cast<unsigned char>(c);
    // isalnum follows the C locale and may accept bytes above 127; the second test keeps those on
    // the escaping path, where UTF-8 text is written byte by byte.
    if (std::isalnum(u) && u < 128) {
      url += c;
    } else if (kKeep.find(c) != std::string_view::npos) {
      url += c;
    } else {
      url += '%';
      url += kHex[u >> 4];
      url += kHex[u & 15];
    }
  }
  return url;
}

// Gate for all setters. It logs the reason itself, so callers just return when it is false.
bool WebRequest::Editable(std::string_view what) const {
  if (!transfer_) {
    Log::Error("WebRequest: " + std::string(what) + " on a moved-from request");
    return false;
  }
  if (transfer_->sent) {
    Log::Error("WebRequest: " + std::string(what) + " after Send is ignored (" + transfer_->url + ")");
    return false;
  }
  return true;
}

void WebRequest::SetUrl(std::string url) {
  if (Editable("SetUrl")) transfer_->url = std::move(url);
}

void WebRequest::SetMethod(std::string method) {
  if (Editable("SetMethod")) transfer_->method = std::move(method);
}

bool WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (!Editable("SetRequestHeader")) return false;
  if (!IsHeaderName(name) || !IsHeaderValue(value)) {
    Log::Error("WebRequest: refused request header \"" + std::string(name) + "\": not a valid header name or value");
    return false;
  }
  auto& headers = transfer_->requestHeaders;
  auto it = std::ranges::find_if(headers, [&](const auto& h) { return EqualsNoCase(h.first, name); });
  // A replaced header keeps the spelling it was first added with; only its value changes. One
  // entry per name, whatever its case, is what lets GetRequestHeader stop at the first match.
  if (it != headers.end())
    it->second = std::string(value);
  else
    headers.emplace_back(std::string(name), std::string(value));
  return true;
}

void WebRequest::SetUploadData(std::vector<std::uint8_t> body) {
  if (!Editable("SetUploadData")) return;
  transfer_->body = std::move(body);
  // Set even for an empty vector, so a body of zero bytes is distinct from no body and Prepare
  // does not treat the request as a plain GET.
  transfer_->hasBody = true;
}

void WebRequest::SetTimeout(int seconds) {
  if (Editable("SetTimeout")) transfer_->timeoutSeconds = std::max(0, seconds);
}

void WebRequest::SetRedirectLimit(int redirects) {
  if (Editable("SetRedirectLimit")) transfer_->redirectLimit = std::max(0, redirects);
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
  if (Editable("SetDownloadHandler")) transfer_->handler = std::move(handler);
}

const std::string& WebRequest::url() const { return transfer_ ? transfer_->url : EmptyText(); }
const std::string& WebRequest::method() const { return transfer_ ? transfer_->method : EmptyText(); }
int WebRequest::timeout() const { return transfer_ ? transfer_->timeoutSeconds : 0; }
DownloadHandler* WebRequest::downloadHandler() const { return transfer_ ? transfer_->handler.get() : nullptr; }

std::string WebRequest::GetRequestHeader(std::string_view name) const {
  if (!transfer_) return {};
  for (const auto& [n, v] : transfer_->requestHeaders)
    if (EqualsNoCase(n, name)) return v;
  return {};
}

// Every path returns an operation, and every failure leaves it done, so callers can wait on the
// result without a null check.
std::shared_ptr<WebRequestOperation> WebRequest::Send() {
  if (!transfer_) {
    Log::Error("WebRequest: Send on a moved-from request");
    return std::make_shared<WebRequestOperation>(nullptr);
  }
  if (transfer_->sent) {
    Log::Error("WebRequest: a request is sent only once (" + transfer_->url + ")");
    return operation_;
  }
  // Set before anything can fail, so the settings are locked and a second Send is refused even if
  // no app was found.
  transfer_->sent = true;
  operation_ = std::make_shared<WebRequestOperation>(transfer_);
  App* app = App::TryCurrent();
  if (!app) {
    Log::Error("WebRequest: no engine app is running to send " + transfer_->url);
    // The outcome is written straight into the Transfer instead of through Finish, so the handler
    // gets no TransferEnded call in this case.
    transfer_->result = WebRequestResult::ConnectionError;
    transfer_->error = "No engine app is running";
    return operation_;
  }
  app->Module<Network>().Start(transfer_);
  return operation_;
}

// Does nothing for a request that is unsent, finished or already stopped, so a final outcome is
// not overwritten. stopped is set before Network is told, so that a callback reached from then on
// passes the handler by.
void WebRequest::Abort() {
  if (!transfer_ || !transfer_->sent || transfer_->done() || transfer_->stopped) return;
  transfer_->stopped = true;
  transfer_->result = WebRequestResult::ConnectionError;
  transfer_->error = detail::WebErrors::kAborted;
  if (transfer_->network) transfer_->network->Stop(*transfer_);
}

// Abort has to come first: it returns early once stopped is set, and a running request would then
// be left without its "Request aborted" outcome. disposed must be set before the handler is
// released, because HandlerCall checks it when this is called from inside a handler method.
void WebRequest::Dispose() {
  if (!transfer_ || transfer_->disposed) return;
  Abort();
  transfer_->stopped = true;
  transfer_->disposed = true;
  // Also reaches a transfer that Abort skipped because it had finished. After a real abort, Stop
  // can run a second time for the same transfer.
  if (transfer_->network) transfer_->network->Stop(*transfer_);
  transfer_->ReleaseHandlerWhenIdle();
}

bool WebRequest::isDone() const { return !transfer_ || transfer_->done(); }
bool WebRequest::isDisposed() const { return !transfer_ || transfer_->disposed; }
// A moved-from request reads as done, disposed and failed, so loops that wait for an end do come
// to one.
WebRequestResult WebRequest::result() const {
  return transfer_ ? transfer_->result : WebRequestResult::ConnectionError;
}
const std::string& WebRequest::error() const { return transfer_ ? transfer_->error : EmptyText(); }
long WebRequest::responseCode() const { return transfer_ ? transfer_->responseCode : 0; }

// Two headers with the values "a" and "b" give "a, b". The separator is added only after some
// text, so leading empty values leave no stray comma.
std::string WebRequest::GetResponseHeader(std::string_view name) const {
  std::string joined;
  if (!transfer_) return joined;
  for (const auto& [n, v] : transfer_->responseHeaders) {
    if (!EqualsNoCase(n, name)) continue;
    if (!joined.empty()) joined += ", ";
    joined += v;
  }
  return joined;
}

const std::vector<std::pair<std::string, std::string>>& WebRequest::responseHeaders() const {
  static const detail::HeaderList none;
  return transfer_ ? transfer_->responseHeaders : none;
}

float WebRequest::downloadProgress() const { return transfer_ ? transfer_->downloadProgress() : 0.0f; }
std::uint64_t WebRequest::downloadedBytes() const { return transfer_ ? transfer_->downloadedBytes : 0; }
float WebRequest::uploadProgress() const { return transfer_ ? transfer_->uploadProgress() : 0.0f; }
std::uint64_t WebRequest::uploadedBytes() const { return transfer_ ? transfer_->uploadedBytes : 0; }

// The bytes are kept by the handler, so this span and the view from text() must not be used after
// Dispose or a move assignment drops it. From then on both return empty.
std::span<const std::uint8_t> WebRequest::data() const {
  const auto* handler = downloadHandler();
  return handler ? handler->data() : std::span<const std::uint8_t>{};
}

std::string_view WebRequest::text() const {
  const auto* handler = downloadHandler();
  return handler ? handler->text() : std::string_view{};
}

}  // namespace Stage
