/*
 * Writes a configuration for one test server, runs nginx with it as a child process, and makes
 * throwaway certificates with openssl. The constructor picks a port and TryStart writes the
 * configuration, launches the process and polls until the port answers; a failed try leaves its
 * reason in error_ and the next one takes a new port. Configuration, logs and temporary files lie
 * in work_, which outlives process_ because it is declared before it.
 */
#include "tests/support/Nginx.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/Files.h"

namespace Testing {
namespace {

// Builds the whole nginx.conf as text. Everything nginx writes is pointed into `work`; `root` is
// only the folder it serves.
std::string Config(const std::filesystem::path& work, const std::filesystem::path& root, int port,
                   const std::optional<TlsFiles>& tls, const NginxOptions& options) {
  const auto at = [&](const char* name) { return (work / name).string(); };
  std::ostringstream c;
  // Without the daemon and master modes the process we start is the server itself, so its pid is
  // the one to watch and to stop. As a daemon it would fork and exit, and look as if it had ended.
  c << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
    << "pid " << at("nginx.pid") << ";\nerror_log " << at("error.log") << " warn;\n"
    << "events { worker_connections 512; }\n"
    << "http {\n  sendfile on;\n  keepalive_requests 10000;\n";
  // A request for bytes 0-9 of /a.bin gives the line: /a.bin "bytes=0-9" 206 10.
  if (options.accessLog)
    c << "  log_format ranges '$uri \"$http_range\" $status $body_bytes_sent';\n  access_log " << at("access.log")
      << " ranges;\n";
  else
    c << "  access_log off;\n";
  // nginx creates these folders at start even when no request uses them, and its built-in defaults
  // may not be writable for an ordinary user.
  c << "  default_type application/octet-stream;\n"
    << "  types { text/plain txt; application/json json; }\n"
    << "  client_body_temp_path " << at("client_body") << ";\n  proxy_temp_path " << at("proxy") << ";\n"
    << "  fastcgi_temp_path " << at("fastcgi") << ";\n  uwsgi_temp_path " << at("uwsgi") << ";\n"
    << "  scgi_temp_path " << at("scgi") << ";\n"
    << "  server {\n    listen 127.0.0.1:" << port << (tls ? " ssl" : "") << ";\n    server_name localhost;\n"
    << "    root " << root.string() << ";\n";
  if (tls)
    c << "    ssl_certificate " << tls->certificate.string() << ";\n    ssl_certificate_key " << tls->key.string()
      << ";\n";
  c << "    location / { }\n";
  // The longest matching prefix wins, so these paths leave the plain location above. The limit
  // holds for each response, not for the server as a whole.
  if (!options.slowPrefix.empty())
    c << "    location ^~ " << options.slowPrefix << " { limit_rate " << options.rate << "; }\n";
  c << "  }\n}\n";
  return c.str();
}

}  // namespace

// The root is made absolute because nginx would resolve a relative one against its -p prefix, the
// work folder.
NginxServer::NginxServer(std::filesystem::path root, std::optional<TlsFiles> tls, NginxOptions options)
    : root_(std::filesystem::absolute(root)), tls_(std::move(tls)), options_(std::move(options)) {
  // A free port can be taken by someone else before nginx binds it: try a few.
  for (int attempt = 0; attempt < 5 && !ok(); ++attempt) {
    const int port = FreeLoopbackPort();
    // port_ is set only on success, and ok() reads it, so this also ends the loop. error_ may
    // still hold the text of an earlier failed try; ok() is what tells.
    if (port > 0 && TryStart(port)) port_ = port;
  }
}

bool NginxServer::TryStart(int port) {
  const auto config = work_ / "nginx.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before nginx
  // reads it.
  std::ofstream(config) << Config(work_.path(), root_, port, tls_, options_);
  process_ = ChildProcess(
      {"nginx", "-p", work_.path().string() + "/", "-c", config.string(), "-e", (work_ / "error.log").string()},
      work_ / "nginx.out");
  // Waiting for the server to listen, not measuring anything: polls with a cap.
  for (int i = 0; i < 500; ++i) {
    // A process that has ended will never listen, so the rest of the roughly five seconds (500
    // polls, 10 ms apart) is not waited out.
    if (!process_.running()) break;
    if (AcceptsConnections(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  process_.Stop();
  error_ = "nginx did not start on port " + std::to_string(port) + ":\n" + ReadFile(work_ / "error.log") +
           ReadFile(work_ / "nginx.out");
  return false;
}

// `path` is appended as it is and needs its leading slash. For verified https pass "localhost" as
// the host, the only name in the certificate from TestCertificates.
std::string NginxServer::Url(std::string_view path, std::string_view host) const {
  return std::string(tls_ ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_) +
         std::string(path);
}

std::string NginxServer::accessLog() const { return ReadFile(work_ / "access.log"); }

std::optional<TestCertificates> TestCertificates::Make(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const auto at = [&](const char* name) { return (folder / name).string(); };
  const auto log = folder / "openssl.log";
  // openssl x509 takes the extensions from this file, not from the signing request. Clients check
  // the host against subjectAltName.
  std::ofstream(at("server.ext")) << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
                                     "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n";
  // Three steps, each needing the files of the one before: a self-signed authority, a key and
  // request for localhost, and the authority's signature on it. The chain stops at the first
  // failure. -nodes leaves the keys without a passphrase, which nginx could not be given here.
  const bool made =
      RunProcess({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", at("ca.key"), "-out", at("ca.pem"), "-days", "2", "-subj", "/CN=Korrow Test CA"},
                 log) == 0 &&
      RunProcess({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  at("server.key"), "-out", at("server.csr"), "-subj", "/CN=localhost"},
                 log) == 0 &&
      RunProcess({"openssl", "x509", "-req", "-in", at("server.csr"), "-CA", at("ca.pem"), "-CAkey", at("ca.key"),
                  "-CAcreateserial", "-out", at("server.pem"), "-days", "2", "-extfile", at("server.ext")},
                 log) == 0;
  if (!made) return std::nullopt;
  return TestCertificates{.caCertificate = at("ca.pem"),
                          .server = {.certificate = at("server.pem"), .key = at("server.key")}};
}

}  // namespace Testing
