// Web requests against a real nginx on loopback: files, byte ranges, 404, and HTTPS with a
// certificate the test makes, trusted only through the extra CA setting.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "stage/net/DownloadHandlerBuffer.h"
#include "stage/net/DownloadHandlerFile.h"
#include "tests/stage/net/Pump.h"
#include "tests/support/Files.h"
#include "tests/support/Nginx.h"
#include "tests/support/SomeBytes.h"

using namespace Stage;
using Testing::PumpUntilDone;
using Testing::SomeBytes;

namespace {

// One content folder, one certificate set and two servers (http, https) for the suite.
struct NginxTest : ::testing::Test {
  // Static, so all tests here share one set; SetUpTestSuite fills it once and the tests only read
  // it.
  static inline std::unique_ptr<Testing::TempDir> shared;
  static inline std::unique_ptr<Testing::NginxServer> http;
  static inline std::unique_ptr<Testing::NginxServer> https;
  static inline std::optional<Testing::TestCertificates> certificates;
  static inline std::string big;

  static void SetUpTestSuite() {
    shared = std::make_unique<Testing::TempDir>();
    const auto root = *shared / "www";
    std::filesystem::create_directories(root / "bundles");
    // 3 << 20 is 3145728 bytes, which leaves plenty after the 1234567 bytes that the resume test
    // already holds.
    big = SomeBytes(3 << 20);
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before a
    // server starts.
    std::ofstream(root / "bundles" / "big.bundle", std::ios::binary) << big;
    std::ofstream(root / "hello.txt") << "hello from nginx";
    certificates = Testing::TestCertificates::Make(*shared / "tls");
    http = std::make_unique<Testing::NginxServer>(root);
    // Without certificates https stays null, which is why SetUp checks certificates before it
    // touches https.
    if (certificates) https = std::make_unique<Testing::NginxServer>(root, certificates->server);
  }
  static void TearDownTestSuite() {
    // The servers go before the folder that holds their content.
    https.reset();
    http.reset();
    shared.reset();
  }

  void SetUp() override {
    // A failed ASSERT here makes gtest skip the test body, so no test runs against a server that
    // did not start.
    ASSERT_TRUE(http->ok()) << http->error();
    ASSERT_TRUE(certificates.has_value()) << "openssl could not make the test certificates";
    ASSERT_TRUE(https->ok()) << https->error();
  }

  App app;
  Network& network = app.Module<Network>();
  Testing::TempDir dir;

  // Takes the request by value and hands the finished one back, so callers with a named request
  // move it in and assign the result. A request that never finishes fails the EXPECT after the
  // frame cap but is still returned, so the caller's own checks run as well.
  WebRequest Fetch(WebRequest request) {
    request.Send();
    EXPECT_TRUE(PumpUntilDone(app, request));
    return request;
  }
};

TEST_F(NginxTest, ServesFilesToMemoryAndToDisk) {
  auto text = Fetch(WebRequest::Get(http->Url("/hello.txt")));
  EXPECT_EQ(text.error(), "");
  EXPECT_EQ(text.responseCode(), 200);
  EXPECT_EQ(text.text(), "hello from nginx");
  // The file was written without a line end, so its length is the 16 characters of the text.
  EXPECT_EQ(text.GetResponseHeader("Content-Length"), "16");

  WebRequest toDisk(http->Url("/bundles/big.bundle"), "GET", std::make_unique<DownloadHandlerFile>(dir / "big.bundle"));
  toDisk = Fetch(std::move(toDisk));
  EXPECT_EQ(toDisk.error(), "");
  EXPECT_EQ(toDisk.downloadedBytes(), big.size());
  EXPECT_EQ(Testing::ReadFile(dir / "big.bundle"), big);
}

TEST_F(NginxTest, ByteRangesFromTheServer) {
  struct Case {
    std::string range;
    long code;
    std::size_t first;
    std::size_t length;
  };
  // Both ends of a range are inclusive, so 0-9 is 10 bytes. An open end runs to the last byte:
  // starting at size - 1, here 3145727, leaves exactly one.
  const std::vector<Case> cases = {
      {"bytes=100-", 206, 100, big.size() - 100},
      {"bytes=0-9", 206, 0, 10},
      {"bytes=" + std::to_string(big.size() - 1) + "-", 206, big.size() - 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    auto request = WebRequest::Get(http->Url("/bundles/big.bundle"));
    request.SetRequestHeader("Range", c.range);
    request = Fetch(std::move(request));
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.responseCode(), c.code);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing megabytes of content.
    EXPECT_TRUE(request.text() == std::string_view(big).substr(c.first, c.length));
  }
  auto beyond = WebRequest::Get(http->Url("/bundles/big.bundle"));
  // The last valid offset is size - 1, so a range that starts at size has nothing to send and the
  // answer is 416.
  beyond.SetRequestHeader("Range", "bytes=" + std::to_string(big.size()) + "-");
  beyond = Fetch(std::move(beyond));
  EXPECT_EQ(beyond.responseCode(), 416);
  EXPECT_TRUE(beyond.isHttpError());
}

TEST_F(NginxTest, ResumesAPartialDownloadWithARange) {
  const std::size_t held = 1234567;
  std::ofstream(dir / "resume.tmp", std::ios::binary) << big.substr(0, held);
  // The true makes the handler add to the bytes already in resume.tmp. The range must therefore
  // start exactly at held: a lower start would repeat bytes, a higher one would leave a gap.
  WebRequest request(http->Url("/bundles/big.bundle"), "GET",
                     std::make_unique<DownloadHandlerFile>(dir / "resume.tmp", true));
  request.SetRequestHeader("Range", "bytes=" + std::to_string(held) + "-");
  request = Fetch(std::move(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.responseCode(), 206);
  // Counts this transfer alone: 3145728 - 1234567 = 1911161 bytes, not the size of the finished
  // file.
  EXPECT_EQ(request.downloadedBytes(), big.size() - held);
  EXPECT_EQ(Testing::ReadFile(dir / "resume.tmp"), big);
}

TEST_F(NginxTest, MissingFileIs404AndLeavesTheTargetAlone) {
  std::ofstream(dir / "kept.bin") << "kept";
  // The handler points at a file that already has content, so a 404 page written to disk, or a
  // target emptied early, would show in the last check.
  WebRequest request(http->Url("/bundles/none.bundle"), "GET", std::make_unique<DownloadHandlerFile>(dir / "kept.bin"));
  request = Fetch(std::move(request));
  EXPECT_EQ(request.responseCode(), 404);
  EXPECT_EQ(request.result(), WebRequestResult::ProtocolError);
  EXPECT_EQ(request.error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(Testing::ReadFile(dir / "kept.bin"), "kept");
}

TEST_F(NginxTest, HeadReadsHeadersWithoutABody) {
  auto request = Fetch(WebRequest(http->Url("/bundles/big.bundle"), "HEAD", std::make_unique<DownloadHandlerBuffer>()));
  EXPECT_EQ(request.error(), "");
  // The header gives the size a GET would deliver, although no body follows.
  EXPECT_EQ(request.GetResponseHeader("Content-Length"), std::to_string(big.size()));
  EXPECT_TRUE(request.text().empty());
}

TEST_F(NginxTest, HttpsIsTrustedOnlyThroughTheCaSetting) {
  struct Case {
    const char* name;
    bool withCa;
    const char* host;
    bool succeeds;
    const char* why;
  };
  // All cases ask the same server. The last one trusts the issuer but connects by address, so the
  // name check alone refuses it. The why text must appear in the error and is not looked at when
  // the request succeeds.
  const std::vector<Case> cases = {
      {"no extra CA: refused", false, "localhost", false, "certificate problem"},
      {"extra CA: accepted", true, "localhost", true, ""},
      {"extra CA, host not in the certificate: refused", true, "127.0.0.1", false, "subject name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    App own;  // a fresh module: no connection or session carried over from another case
    own.Module<Network>().SetExtraCaFile(c.withCa ? certificates->caCertificate.string() : "");
    auto request = WebRequest::Get(https->Url("/hello.txt", c.host));
    request.Send();
    // Frames are run on own, the app whose network module got the CA setting, not on the fixture's
    // app.
    ASSERT_TRUE(PumpUntilDone(own, request));
    if (c.succeeds) {
      EXPECT_EQ(request.error(), "");
      EXPECT_EQ(request.text(), "hello from nginx");
    } else {
      EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
      EXPECT_TRUE(request.error().starts_with("Unable to complete SSL connection")) << request.error();
      EXPECT_NE(request.error().find(c.why), std::string::npos) << request.error();
      EXPECT_TRUE(request.text().empty());
    }
  }
}

TEST_F(NginxTest, MissingCaFileIsAClearError) {
  // The setter reports nothing here; the bad path comes out as the error of the next HTTPS
  // request, which names the file.
  network.SetExtraCaFile((dir / "no-such-ca.pem").string());
  auto request = Fetch(WebRequest::Get(https->Url("/hello.txt", "localhost")));
  EXPECT_TRUE(request.isNetworkError());
  EXPECT_NE(request.error().find("no-such-ca.pem"), std::string::npos) << request.error();
  EXPECT_TRUE(request.text().empty());
}

}  // namespace
