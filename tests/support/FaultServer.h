#pragma once
// An HTTP/1.1 server on a loopback port for what a well-behaved server will not do: fail a
// few times and then answer, ignore byte ranges, cut the connection part-way, send wrong bytes
// of the right length, stall, answer with an error status. One request per connection
// ("Connection: close"); every request is recorded for the test to read.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What one answer does instead of (or to) the normal answer.
struct Fault {
  enum class Kind {
    None,         // the normal answer, byte ranges honoured
    Status,       // answer `status` with a short text body
    IgnoreRange,  // the whole body with 200, whatever range was asked
    CutAfter,     // announce the full length, send `bytes` body bytes, close
    WrongBytes,   // the right length, every byte changed
    Stall,        // read the request, never answer (until the client leaves or the server stops)
    StallAfter,   // send the head and `bytes` body bytes, then stall
  };
  Kind kind = Kind::None;
  int status = 500;
  std::size_t bytes = 0;

  static Fault None() { return {}; }
  static Fault WithStatus(int status) { return {.kind = Kind::Status, .status = status}; }
  static Fault IgnoreRange() { return {.kind = Kind::IgnoreRange}; }
  static Fault CutAfter(std::size_t bytes) { return {.kind = Kind::CutAfter, .bytes = bytes}; }
  static Fault WrongBytes() { return {.kind = Kind::WrongBytes}; }
  static Fault Stall() { return {.kind = Kind::Stall}; }
  static Fault StallAfter(std::size_t bytes) { return {.kind = Kind::StallAfter, .bytes = bytes}; }
};

// What a path serves. The n-th request to the path (from 0) gets script[n], later ones `then`.
struct Route {
  std::string body;
  std::string contentType = "application/octet-stream";
  HeaderList headers;  // added to every answer of the route
  std::vector<Fault> script;
  Fault then;
  bool echo = false;  // answer 200 with the request's own body and "X-Echo-Method"
};

struct RecordedRequest {
  std::string method;
  std::string path;
  HeaderList headers;
  std::string body;
  // The header's value (case-insensitive name); empty when absent.
  [[nodiscard]] std::string Header(std::string_view name) const;
};

class FaultServer {
 public:
  FaultServer();  // listens on 127.0.0.1, a free port
  ~FaultServer();
  FaultServer(const FaultServer&) = delete;
  FaultServer& operator=(const FaultServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  // "http://127.0.0.1:<port>" + path.
  [[nodiscard]] std::string Url(std::string_view path) const;

  void Serve(std::string path, Route route);

  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] std::size_t RequestCount(std::string_view path) const;
  // Connections the client closed while the server still held them (stalls).
  [[nodiscard]] std::size_t ClosedByClient() const;
  // Blocks until ClosedByClient() reaches `count` or `timeout` of real time passes; for
  // tests that check a client let go of its connection. Returns whether it got there.
  bool WaitForClosedByClient(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  void AcceptLoop();
  void Handle(int fd);
  bool ReadRequest(int fd, RecordedRequest& request);
  bool SendAll(int fd, std::string_view bytes);
  void Hold(int fd);
  void NoteClosedByClient();
  Fault NextFault(const std::string& path, Route& route);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::string, Route, std::less<>> routes_;
  std::map<std::string, std::size_t, std::less<>> counts_;
  std::vector<RecordedRequest> requests_;
  std::size_t closedByClient_ = 0;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace Testing
