#pragma once
// A real nginx on a loopback port serving a folder, started from a generated configuration in
// a folder of its own (pid file, logs and temporary paths inside it; no root needed) and
// stopped when the object goes. Byte ranges and 404 come from nginx itself.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace Testing {

struct TlsFiles {
  std::filesystem::path certificate;  // PEM chain of the server
  std::filesystem::path key;
};

// What a test may change in the server's behaviour.
struct NginxOptions {
  std::string slowPrefix;     // paths starting with it are sent at `rate` bytes a second
  std::string rate = "256k";  // nginx's notation
  bool accessLog = false;     // a line per answer in accessLog(): "<uri> <range> <status> <bytes>"
};

class NginxServer {
 public:
  // Serves `root` over http, or over https with `tls`. Check ok() before use.
  explicit NginxServer(std::filesystem::path root, std::optional<TlsFiles> tls = std::nullopt,
                       NginxOptions options = {});
  ~NginxServer() = default;
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  [[nodiscard]] bool ok() const { return port_ > 0; }
  // Why it did not start (with nginx's error log).
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] int port() const { return port_; }
  // "<scheme>://<host>:<port>" + path; the host defaults to 127.0.0.1.
  [[nodiscard]] std::string Url(std::string_view path, std::string_view host = "127.0.0.1") const;
  // The answers so far, with NginxOptions::accessLog (nginx writes each line as it ends).
  [[nodiscard]] std::string accessLog() const;

 private:
  bool TryStart(int port);

  std::filesystem::path root_;
  std::optional<TlsFiles> tls_;
  NginxOptions options_;
  TempDir work_;
  ChildProcess process_;
  int port_ = 0;
  std::string error_;
};

// A test certificate authority and a server certificate it signed, for "localhost" only,
// made with the openssl command-line tool.
struct TestCertificates {
  std::filesystem::path caCertificate;
  TlsFiles server;

  // Writes the files into `folder`; none when openssl failed (see the log file there).
  [[nodiscard]] static std::optional<TestCertificates> Make(const std::filesystem::path& folder);
};

}  // namespace Testing
