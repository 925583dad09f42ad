/*
 * Answers HTTP requests on a loopback port and misbehaves on demand: wrong statuses, silence, cut
 * or stalled bodies, altered bytes. One thread accepts, and each connection gets its own thread
 * that reads one request, records it, picks the route's next fault and sends the answer. Routes,
 * counters and the request history are shared under one mutex, which is not held during socket
 * work on a connection. Blocking waits are short and look at the stop flag again, so the
 * destructor can join every thread.
 */
#include "tests/support/FaultServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace Testing {
namespace {

constexpr int kPollMs = 20;                  // how often blocked loops look at the stop flag
constexpr std::size_t kMaxHead = 64 * 1024;  // request line and headers
constexpr std::size_t kMaxBody = 64u << 20;

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative values, which a plain char above 0x7F may
  // have.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The result points into the argument's characters, so it must be copied before they go away.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

struct ByteRange {
  std::size_t first = 0;
  std::size_t last = 0;  // inclusive
};

// "bytes=a-", "bytes=a-b", "bytes=-n"; none when absent or not understood; first > size
// (kept as is) means not satisfiable.
std::optional<ByteRange> ParseRange(std::string_view value, std::size_t size) {
  // The size must not be zero, since size - 1 would wrap; Handle skips empty bodies for this
  // reason.
  if (!value.starts_with("bytes=")) return std::nullopt;
  value.remove_prefix(6);
  const auto dash = value.find('-');
  if (dash == std::string_view::npos || value.find(',') != std::string_view::npos) return std::nullopt;
  try {
    const std::string a(value.substr(0, dash)), b(value.substr(dash + 1));
    if (a.empty()) {
      if (b.empty()) return std::nullopt;
      // The last n bytes: with size 10, "bytes=-3" gives 7 to 9. A larger n is cut to the size and
      // yields everything.
      const auto n = std::min<std::size_t>(std::stoull(b), size);
      return ByteRange{size - n, size - 1};
    }
    const auto first = static_cast<std::size_t>(std::stoull(a));
    const auto last = b.empty() ? size - 1 : std::min<std::size_t>(std::stoull(b), size - 1);
    // Compares the end as it was sent, before clamping. With size 10, "5-2" is ignored, but
    // "20-30" is kept as first 20, last 9, so that Handle can answer 416.
    if (!b.empty() && std::stoull(b) < first) return std::nullopt;
    return ByteRange{first, last};
  } catch (const std::exception&) {
    // Text that is no number, or too large a one, makes stoull throw; the header is then ignored
    // and the whole body is sent.
    return std::nullopt;
  }
}

}  // namespace

// Names match in any letter case and the first match wins. An absent header and an empty one look
// the same to the caller.
std::string RecordedRequest::Header(std::string_view name) const {
  const auto key = Lower(name);
  for (const auto& [n, v] : headers)
    if (Lower(n) == key) return v;
  return {};
}

FaultServer::FaultServer() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("fault server: no socket");
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // The port stays zero, so the system picks a free one; getsockname reads it back below.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 64) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The destructor does not run when a constructor throws, so the socket is closed by hand.
    close(listener_);
    throw std::runtime_error("fault server: cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

FaultServer::~FaultServer() {
  stopping_ = true;
  // The acceptor is joined first so that no connection can be added after the list is taken.
  acceptor_.join();
  close(listener_);
  std::vector<std::thread> connections;
  {
    std::lock_guard lock(mutex_);
    connections.swap(connections_);
  }
  // Joined without the mutex, because connection threads take it themselves and would otherwise
  // deadlock here.
  for (auto& t : connections) t.join();
}

std::string FaultServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void FaultServer::Serve(std::string path, Route route) {
  std::lock_guard lock(mutex_);
  // Serving a path again restarts its script. This must come before the next line, which moves the
  // path away.
  counts_.erase(path);
  routes_[std::move(path)] = std::move(route);
}

std::vector<RecordedRequest> FaultServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FaultServer::RequestCount(std::string_view path) const {
  std::lock_guard lock(mutex_);
  // Searches the whole history, including requests that found no route; Serve does not reset it.
  return static_cast<std::size_t>(std::ranges::count_if(requests_, [&](const auto& r) { return r.path == path; }));
}

std::size_t FaultServer::ClosedByClient() const {
  std::lock_guard lock(mutex_);
  return closedByClient_;
}

bool FaultServer::WaitForClosedByClient(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The wait releases the mutex, so connection threads can count meanwhile. On timeout the result
  // is the condition's last value.
  return changed_.wait_for(lock, timeout, [&] { return closedByClient_ >= count; });
}

void FaultServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{.fd = listener_, .events = POLLIN, .revents = 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Makes a blocked send give up after 20 ms, so SendAll can look at the stop flag. The
    // microseconds must stay below one million, hence kPollMs below 1000.
    timeval sendTimeout{.tv_sec = 0, .tv_usec = kPollMs * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    std::lock_guard lock(mutex_);
    connections_.emplace_back([this, fd] {
      // Handle returns from many places; closing the socket here covers them all.
      Handle(fd);
      close(fd);
    });
  }
}

bool FaultServer::ReadRequest(int fd, RecordedRequest& request) {
  std::string buffer;
  std::size_t headEnd = std::string::npos;
  std::size_t bodyLength = 0;
  char chunk[16 * 1024];
  while (!stopping_) {
    if (headEnd == std::string::npos) {
      // Searches the whole buffer again after each read, so a blank line split between two reads
      // is still found.
      headEnd = buffer.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        std::string_view head(buffer.data(), headEnd);
        const auto lineEnd = head.find("\r\n");
        const std::string_view line = head.substr(0, lineEnd);
        // First and last space: in "GET /a HTTP/1.1" they are at 3 and 6, which leaves "/a". A
        // single space means a malformed line.
        const auto s1 = line.find(' '), s2 = line.rfind(' ');
        if (s1 == std::string_view::npos || s2 == s1) return false;
        request.method = std::string(line.substr(0, s1));
        request.path = std::string(line.substr(s1 + 1, s2 - s1 - 1));
        // `at` stands on the line break before a field, so the field starts two characters later.
        // The last field has no break after it, because the head was cut before the blank line.
        for (std::size_t at = lineEnd; at != std::string_view::npos && at < head.size();) {
          const auto next = head.find("\r\n", at + 2);
          const auto field = head.substr(at + 2, next == std::string_view::npos ? head.npos : next - at - 2);
          if (const auto colon = field.find(':'); colon != std::string_view::npos)
            request.headers.emplace_back(std::string(Trim(field.substr(0, colon))),
                                         std::string(Trim(field.substr(colon + 1))));
          at = next;
        }
        if (const auto length = request.Header("Content-Length"); !length.empty()) {
          try {
            bodyLength = std::stoull(length);
          } catch (const std::exception&) {
            return false;
          }
        }
        if (bodyLength > kMaxBody) return false;
        // From here on this is the offset of the body, past the four separator characters.
        headEnd += 4;
      } else if (buffer.size() > kMaxHead) {
        return false;
      }
    }
    if (headEnd != std::string::npos && buffer.size() >= headEnd + bodyLength) {
      request.body = buffer.substr(headEnd, bodyLength);
      return true;
    }
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    const auto got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  return false;
}

bool FaultServer::SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (stopping_) return false;
    const auto sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      // A timed-out or interrupted send is no failure; the loop tries again unless the server is
      // stopping.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void FaultServer::NoteClosedByClient() {
  // Takes the mutex itself, so callers must not hold it.
  std::lock_guard lock(mutex_);
  ++closedByClient_;
  changed_.notify_all();
}

// Keeps the connection open without answering, until the client leaves or the server stops.
void FaultServer::Hold(int fd) {
  char sink[4096];
  while (!stopping_) {
    pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
    if (poll(&p, 1, kPollMs) <= 0) continue;
    // Whatever the client still sends is thrown away; end of stream or an error means it has left.
    if (recv(fd, sink, sizeof sink, 0) <= 0) return NoteClosedByClient();
  }
}

Fault FaultServer::NextFault(const std::string& path, Route& route) {
  // The caller must hold the mutex. A script of two faults serves requests 0 and 1, and `then`
  // answers from request 2 on.
  const std::size_t n = counts_[path]++;
  return n < route.script.size() ? route.script[n] : route.then;
}

void FaultServer::Handle(int fd) {
  RecordedRequest request;
  if (!ReadRequest(fd, request)) return;
  Route route;
  Fault fault;
  bool found = false;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (auto it = routes_.find(request.path); it != routes_.end()) {
      found = true;
      // A copy, so the answer can be sent without the lock even if Serve replaces the route
      // meanwhile.
      route = it->second;
      fault = NextFault(request.path, it->second);
    }
    changed_.notify_all();
  }

  int status = 200;
  std::string body = route.echo ? request.body : route.body;
  HeaderList headers = route.headers;
  if (!found) {
    status = 404;
    body = "not found";
  } else if (fault.kind == Fault::Kind::Status) {
    status = fault.status;
    body = "fault " + std::to_string(fault.status);
  } else if (fault.kind == Fault::Kind::Stall) {
    Hold(fd);
    return;
  }
  if (route.echo) headers.emplace_back("X-Echo-Method", request.method);

  const auto range = request.Header("Range");
  if (status == 200 && !body.empty() && !range.empty() && fault.kind != Fault::Kind::IgnoreRange) {
    if (const auto r = ParseRange(range, body.size())) {
      if (r->first >= body.size()) {
        headers.emplace_back("Content-Range", "bytes */" + std::to_string(body.size()));
        status = 416;
        body.clear();
      } else {
        headers.emplace_back("Content-Range", "bytes " + std::to_string(r->first) + "-" + std::to_string(r->last) +
                                                  "/" + std::to_string(body.size()));
        status = 206;
        // Both ends are included: "bytes=2-5" of 10 bytes sends 5 - 2 + 1 = 4 bytes, announced as
        // "bytes 2-5/10".
        body = body.substr(r->first, r->last - r->first + 1);
      }
    }
  }
  // Done after the range is cut out: every byte differs, yet length, status and headers still look
  // right.
  if (fault.kind == Fault::Kind::WrongBytes)
    for (auto& c : body) c = static_cast<char>(c ^ 0x5A);

  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
  // The full length is announced even when the body is later cut or stalled, or left out for HEAD;
  // that is how a client can notice a cut.
  head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  head += "Content-Type: " + (found ? route.contentType : std::string("text/plain")) + "\r\n";
  head += "Accept-Ranges: bytes\r\nConnection: close\r\n";
  for (const auto& [name, value] : headers) head += name + ": " + value + "\r\n";
  head += "\r\n";
  // A client that leaves a stalled answer before its first bytes are out has left it too.
  const bool stalls = fault.kind == Fault::Kind::StallAfter;
  // A send that fails because the server is stopping is not counted as the client leaving.
  if (!SendAll(fd, head)) return stalls && !stopping_ ? NoteClosedByClient() : void();
  if (request.method == "HEAD") return;

  if (fault.kind == Fault::Kind::CutAfter || stalls) {
    // A count beyond the body sends all of it.
    const auto k = std::min(fault.bytes, body.size());
    if (!SendAll(fd, std::string_view(body).substr(0, k))) return stalls && !stopping_ ? NoteClosedByClient() : void();
    if (fault.kind == Fault::Kind::StallAfter) Hold(fd);
    return;  // the cut: the connection closes short of the announced length
  }
  SendAll(fd, body);
  shutdown(fd, SHUT_WR);
}

}  // namespace Testing
