/*
 * Turns the request fields of a Transfer into a configured curl easy handle, takes in the answer
 * through curl's callbacks and settles the outcome. Prepare must succeed before curl can run the
 * handle; OnHeader, OnBody and OnProgress then fill the same object, and FinishFromCurl maps
 * curl's code and the HTTP status to a result passed to Finish. The stopped flag links all stages:
 * once it is set, callbacks make curl give up and the handler is left alone. curl keeps raw
 * pointers into the Transfer, so the object has to outlive its handle.
 */
#include "stage/net/Transfer.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace Stage::detail {
namespace {

constexpr long kBufferSize = 256 * 1024;  // fewer, larger reads on fast links

// The result is a view into the caller's characters, not a copy. The casts matter because isspace
// is undefined for negative char values.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool HasHeader(const HeaderList& headers, std::string_view name) {
  return std::ranges::any_of(headers, [&](const auto& h) { return EqualsNoCase(h.first, name); });
}

// A text for people, with curl's own detail when it has one.
std::string Describe(const char* what, const char* detail) {
  std::string text = what;
  if (detail && *detail) text.append(" (").append(detail).append(")");
  return text;
}

// Codes without a text of their own fall through to curl's wording, so the result is never null
// for a code curl knows.
const char* Headline(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
    case CURLE_OPERATION_TIMEDOUT: return WebErrors::kTimeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR: return "Unable to complete SSL connection";
    case CURLE_UNSUPPORTED_PROTOCOL: return "Unsupported protocol";
    case CURLE_URL_MALFORMAT: return "Malformed URL";
    case CURLE_FILE_COULDNT_READ_FILE: return "Cannot read file";
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return "Connection closed before the whole answer arrived";
    case CURLE_SEND_ERROR: return "Failed to send the request";
    case CURLE_TOO_MANY_REDIRECTS: return "Too many redirects";
    case CURLE_WRITE_ERROR: return "Download handler refused the data";
    default: return curl_easy_strerror(code);
  }
}

// curl reports a write error when a header or body callback accepts fewer bytes than offered, so
// that code points to the handler's side and every other failure to the connection.
WebRequestResult KindOf(CURLcode code) {
  return code == CURLE_WRITE_ERROR ? WebRequestResult::DataProcessingError : WebRequestResult::ConnectionError;
}

}  // namespace

Transfer::~Transfer() { ReleaseHandle(); }

// Success reads as 1 even when no length was announced. Otherwise 300 bytes of an announced 1200
// give 0.25; an unknown (-1) or zero length gives 0, which also avoids a division by zero, and the
// cap holds if more arrives than announced.
float Transfer::downloadProgress() const {
  if (result == WebRequestResult::Success) return 1.0f;
  if (expectedBytes <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(downloadedBytes) / static_cast<double>(expectedBytes)));
}

// With nothing to upload there is no fraction to show, so the value jumps from 0 to 1 when the
// request ends, whatever its outcome.
float Transfer::uploadProgress() const {
  if (!hasBody || body.empty()) return done() ? 1.0f : 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(uploadedBytes) / static_cast<double>(body.size())));
}

// The handle goes first because it still refers to the header list. Nulling both pointers lets the
// destructor run this again after an earlier release.
void Transfer::ReleaseHandle() {
  if (easy) curl_easy_cleanup(easy);
  easy = nullptr;
  if (headerList) curl_slist_free_all(headerList);
  headerList = nullptr;
}

// With a handler method still on the stack this does nothing; the outermost HandlerCall then
// destroys the handler on its way out, provided disposed is set.
void Transfer::ReleaseHandlerWhenIdle() {
  if (handlerCalls == 0) handler.reset();
}

bool Transfer::Prepare(const std::string& extraCaFile) {
  // Without "://" find returns npos and the whole URL becomes the scheme, so a bare "http" would
  // look remote; the separate npos test below rejects it.
  const auto scheme = std::string_view(url).substr(0, url.find("://"));
  const bool isFile = EqualsNoCase(scheme, "file");
  remote = EqualsNoCase(scheme, "http") || EqualsNoCase(scheme, "https");
  if (url.find("://") == std::string::npos || (!isFile && !remote)) {
    startError = "Unsupported protocol (" + url + ")";
    return false;
  }
  // Methods compare case-sensitively: "get" on a file URL is refused here. An empty method on a
  // file URL also ends here rather than at the next check.
  if (isFile && method != "GET" && method != "HEAD") {
    startError = "Unsupported method for a file URL: " + method;
    return false;
  }
  if (method.empty()) {
    startError = "No request method";
    return false;
  }

  easy = curl_easy_init();
  if (!easy) {
    startError = "Out of memory for a new transfer";
    return false;
  }
  // Lets code that holds only the easy handle find the Transfer it belongs to.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for its time-outs, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // curl writes its detail text here during the transfer and FinishFromCurl reads it afterwards,
  // so the buffer is a member and not a local.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With a limit of 0 a 302 is not followed but becomes the final answer, and FinishFromCurl
  // counts it as a success because it is below 400.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, redirectLimit > 0 ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, redirectLimit)));
  // Never off: a peer is trusted only through the system's anchors or the extra CA file.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // The extra file replaces the default bundle; the system's folder of anchors stays.
  if (!extraCaFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, extraCaFile.c_str());

  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // curl calls OnProgress only with this switched off. Without it, upload counts would not update
  // and a stopped transfer that moves no data would not be cut short by the callback.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

  // A body set on a file URL is ignored. For HTTP a body also takes a GET out of the plain branch
  // below: it is set up as a POST and then renamed by CURLOPT_CUSTOMREQUEST.
  const bool sendsBody = hasBody && remote;
  if (method == "GET" && !sendsBody) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (method == "POST" || sendsBody) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // The size is given explicitly because the bytes may contain zeros. curl does not copy the
      // data behind CURLOPT_POSTFIELDS, so body must stay unchanged until the handle is released.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    }
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  for (const auto& [name, value] : requestHeaders) {
    // "Name;" is curl's way of sending a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // curl copies the text of each line, so the temporary string may go; the list itself is not
    // copied and lives in headerList until ReleaseHandle.
    headerList = curl_slist_append(headerList, line.c_str());
  }
  if (sendsBody && !HasHeader(requestHeaders, "Content-Type"))
    headerList = curl_slist_append(headerList, "Content-Type: application/octet-stream");
  // No "Expect: 100-continue" round trip before a body unless asked for.
  if (!HasHeader(requestHeaders, "Expect")) headerList = curl_slist_append(headerList, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  return true;
}

// curl passes one complete header line per call, line ending included. Returning anything but the
// full length ends the transfer with a write error, which is how a stopped request breaks off
// here.
std::size_t Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto& t = *static_cast<Transfer*>(self);
  const std::size_t length = size * count;
  if (t.stopped) return 0;
  const std::string_view line = Trim({data, length});
  if (line.starts_with("HTTP/")) {
    // A new answer (after a redirect or a 100 Continue): only the last one counts.
    t.statusLine = std::string(line);
    t.responseHeaders.clear();
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    t.responseHeaders.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  }
  return length;
}

std::size_t Transfer::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& t = *static_cast<Transfer*>(self);
  const std::size_t length = size * count;
  if (t.stopped) return 0;
  // Status and length are known by the first block, so the choice to pass on or drop the body is
  // made once, before the handler sees any data.
  if (!t.bodyStarted) {
    t.bodyStarted = true;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.responseCode);
    curl_off_t announced = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced >= 0)
      t.expectedBytes = announced;
    // For a 404 whose handler does not want error bodies, the bytes are still counted and
    // accepted, so the transfer ends normally and is reported by its status instead of as a write
    // error.
    t.discardBody = !t.handler || (t.responseCode >= 400 && !t.handler->wantsErrorBodies());
    if (!t.discardBody && t.expectedBytes >= 0) {
      HandlerCall call(t);
      t.handler->ReceiveContentLength(static_cast<std::uint64_t>(t.expectedBytes));
      if (t.stopped) return 0;
    }
  }
  t.downloadedBytes += length;
  if (t.discardBody || length == 0) return length;
  // The guard keeps the handler alive if ReceiveData disposes the request. That is why stopped can
  // be checked, and error() read, after the call returns.
  HandlerCall call(t);
  const bool taken = t.handler->ReceiveData({reinterpret_cast<const std::uint8_t*>(data), length});
  if (t.stopped) return 0;
  if (!taken) {
    t.handlerError = t.handler->error();
    return 0;
  }
  return length;
}

int Transfer::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t upNow) {
  auto& t = *static_cast<Transfer*>(self);
  // Zero readings are skipped so that the last real count is kept.
  if (upNow > 0) t.uploadedBytes = static_cast<std::uint64_t>(upNow);
  return t.stopped ? 1 : 0;
}

// Needs the easy handle still alive. The status is read again because an answer without a body
// never reaches OnBody.
void Transfer::FinishFromCurl(CURLcode code) {
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &responseCode);
  // Covers an upload that ended without OnProgress having seen its bytes.
  if (code == CURLE_OK && uploadedBytes == 0 && hasBody) {
    curl_off_t sentBytes = 0;
    if (curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sentBytes) == CURLE_OK && sentBytes > 0)
      uploadedBytes = static_cast<std::uint64_t>(sentBytes);
  }
  // Order decides the outcome: the handler's own message first, then curl's failure, then the
  // status. A 404 whose connection breaks midway is therefore a connection error, while a complete
  // one reports its status line, such as "HTTP/1.1 404 Not Found".
  if (code == CURLE_WRITE_ERROR && !handlerError.empty()) {
    Finish(WebRequestResult::DataProcessingError, handlerError);
  } else if (code != CURLE_OK) {
    const bool ownText = code == CURLE_OPERATION_TIMEDOUT || code == CURLE_WRITE_ERROR;
    Finish(KindOf(code), ownText ? std::string(Headline(code)) : Describe(Headline(code), curlError));
  } else if (responseCode >= 400) {
    Finish(WebRequestResult::ProtocolError,
           statusLine.empty() ? "HTTP error " + std::to_string(responseCode) : statusLine);
  } else {
    Finish(WebRequestResult::Success, {});
  }
}

// The result is stored before the handler is called, so the request already counts as done inside
// TransferEnded. The handler hears of failures too, but its return value can only turn a success
// into a processing error; an earlier error is kept.
void Transfer::Finish(WebRequestResult outcome, std::string errorText) {
  result = outcome;
  error = std::move(errorText);
  if (stopped || !handler) return;
  HandlerCall call(*this);
  if (!handler->TransferEnded(outcome == WebRequestResult::Success) && outcome == WebRequestResult::Success) {
    result = WebRequestResult::DataProcessingError;
    error = handler->error();
    if (error.empty()) error = "Download handler could not finish";
  }
}

}  // namespace Stage::detail
