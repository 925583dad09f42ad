// Web requests over HTTP against the project's fault server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "stage/net/DownloadHandlerBuffer.h"
#include "stage/net/DownloadHandlerFile.h"
#include "tests/stage/net/Pump.h"
#include "tests/support/FaultServer.h"
#include "tests/support/Files.h"
#include "tests/support/SomeBytes.h"
#include "tests/support/TempDir.h"

using namespace Stage;
using Testing::Fault;
using Testing::PumpUntilDone;
using Testing::Route;
using Testing::SomeBytes;

namespace {

// Copies by length, so zero bytes inside the text survive.
std::vector<std::uint8_t> AsVector(std::string_view s) { return {s.begin(), s.end()}; }

struct HttpRequestTest : ::testing::Test {
  App app;
  Testing::FaultServer server;
  Testing::TempDir dir;

  // Sends the request, pumps until it is done and hands it back, so callers write request =
  // Fetch(std::move(request)). It uses EXPECT because a failing ASSERT returns without a value,
  // which only a void function allows.
  WebRequest Fetch(WebRequest request) {
    request.Send();
    EXPECT_TRUE(PumpUntilDone(app, request));
    return request;
  }
};

TEST_F(HttpRequestTest, GetReadsBodyStatusAndResponseHeaders) {
  // The lookups below spell the names in other cases than the server sends them, since header
  // names ignore case. A header that did not come reads as an empty string.
  server.Serve("/msg", {.body = "payload", .contentType = "text/plain", .headers = {{"Meta-MsgId", "4711"}}});
  auto request = Fetch(WebRequest::Get(server.Url("/msg")));
  EXPECT_EQ(request.result(), WebRequestResult::Success);
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.responseCode(), 200);
  EXPECT_EQ(request.text(), "payload");
  EXPECT_EQ(request.GetResponseHeader("meta-msgid"), "4711");
  EXPECT_EQ(request.GetResponseHeader("CONTENT-TYPE"), "text/plain");
  EXPECT_EQ(request.GetResponseHeader("X-Absent"), "");
  EXPECT_EQ(server.Requests().at(0).method, "GET");
}

TEST_F(HttpRequestTest, RawUploadWithAnyVerbReachesTheServerUnchanged) {
  server.Serve("/echo", {.echo = true});
  const std::string big = SomeBytes(200000);
  struct Case {
    const char* method;
    std::string body;
    bool withBody;
  };
  // The PATCH body needs its explicit length of 3, or it would end at the zero byte. The last two
  // rows differ only in whether SetUploadData is called: DELETE has no body, while POST has an
  // empty one.
  const std::vector<Case> cases = {
      {"POST", big, true},   {"PUT", "put body", true}, {"PATCH", std::string("a\0b", 3), true},
      {"DELETE", "", false}, {"POST", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with " + std::to_string(c.body.size()) + " bytes");
    WebRequest request(server.Url("/echo"), c.method, std::make_unique<DownloadHandlerBuffer>());
    if (c.withBody) request.SetUploadData(AsVector(c.body));
    request = Fetch(std::move(request));
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.text(), c.body);
    EXPECT_EQ(request.GetResponseHeader("X-Echo-Method"), c.method);
    // Zero bytes are counted both without a body and with an empty one, yet progress still ends at
    // 1 when there was nothing to send.
    EXPECT_EQ(request.uploadedBytes(), c.withBody ? c.body.size() : 0u);
    EXPECT_FLOAT_EQ(request.uploadProgress(), 1.0f);
    // The loop runs one request at a time, so the last recorded one belongs to this case.
    const auto seen = server.Requests().back();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.body);
    if (c.withBody) {
      // No type was given, so this is the default that comes with upload data.
      EXPECT_EQ(seen.Header("Content-Type"), "application/octet-stream");
    }
    // With an Expect header the client would wait for the server's go-ahead before sending the
    // body. It must be absent for the 200000 byte upload too.
    EXPECT_EQ(seen.Header("Expect"), "");
  }
}

TEST_F(HttpRequestTest, RequestHeadersAreSentAsSet) {
  server.Serve("/h", {.body = "ok"});
  auto request = WebRequest::Post(server.Url("/h"), AsVector("{}"), "application/json");
  request.SetRequestHeader("X-Session", "abc");
  request.SetRequestHeader("x-session", "def");
  request.SetRequestHeader("X-Empty", "");
  request = Fetch(std::move(request));
  const auto seen = server.Requests().at(0);
  EXPECT_EQ(seen.Header("X-Session"), "def");
  EXPECT_EQ(seen.Header("Content-Type"), "application/json");
  // The raw list is searched because an empty string from Header() would not show whether the
  // header was sent at all.
  const bool emptySent = std::ranges::any_of(seen.headers, [](const auto& h) { return h.first == "X-Empty"; });
  EXPECT_TRUE(emptySent);
  // Both spellings are counted, so a second value that was added instead of replacing the first
  // would give 2.
  EXPECT_EQ(std::ranges::count_if(seen.headers,
                                  [](const auto& h) { return h.first == "X-Session" || h.first == "x-session"; }),
            1);
}

TEST_F(HttpRequestTest, FailuresEndWithTheirKindAndAClearText) {
  server.Serve("/500", {.body = "x", .then = Fault::WithStatus(500)});
  server.Serve("/503", {.body = "x", .then = Fault::WithStatus(503)});
  server.Serve("/cut", {.body = SomeBytes(5000), .then = Fault::CutAfter(1000)});
  const int closedPort = Testing::FaultServer().port();  // listened a moment ago, closed now
  struct Case {
    std::string url;
    WebRequestResult result;
    long code;
    std::string errorStart;
  };
  // The code is whatever status line arrived before the failure. The cut answer had already
  // delivered its 200 when it broke off after 1000 of 5000 bytes, so it is a ConnectionError with
  // code 200. On the closed port no answer came at all, so the code is 0.
  const std::vector<Case> cases = {
      {server.Url("/absent"), WebRequestResult::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
      {server.Url("/500"), WebRequestResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error"},
      {server.Url("/503"), WebRequestResult::ProtocolError, 503, "HTTP/1.1 503 Service Unavailable"},
      {server.Url("/cut"), WebRequestResult::ConnectionError, 200, "Connection closed before the whole answer arrived"},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", WebRequestResult::ConnectionError, 0,
       "Cannot connect to destination host"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = Fetch(WebRequest::Get(c.url));
    EXPECT_EQ(request.result(), c.result);
    EXPECT_EQ(request.responseCode(), c.code);
    EXPECT_TRUE(request.error().starts_with(c.errorStart)) << request.error();
    // Each flag stands for exactly one kind of result, so no case here may set both.
    EXPECT_EQ(request.isHttpError(), c.result == WebRequestResult::ProtocolError);
    EXPECT_EQ(request.isNetworkError(), c.result == WebRequestResult::ConnectionError);
  }
}

TEST_F(HttpRequestTest, ErrorBodyReachesMemoryButNeverAFile) {
  // The script holds one fault, used up by the first request to this path. Later requests get the
  // normal body. The request to /absent in between does not touch it.
  server.Serve("/file", {.body = "good", .script = {Fault::WithStatus(500)}});
  auto inMemory = Fetch(WebRequest::Get(server.Url("/absent")));
  EXPECT_EQ(inMemory.text(), "not found");

  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // handler opens the file.
  std::ofstream(dir / "partial.bin", std::ios::binary) << "part";
  // Append mode is the harder case: an error body written here would end up behind the good bytes
  // of a partial download.
  WebRequest failing(server.Url("/file"), "GET", std::make_unique<DownloadHandlerFile>(dir / "partial.bin", true));
  failing = Fetch(std::move(failing));
  EXPECT_TRUE(failing.isHttpError());
  EXPECT_EQ(Testing::ReadFile(dir / "partial.bin"), "part");

  // The script is used up, so this request gets "good", and without append mode it replaces "part"
  // as a whole.
  WebRequest replacing(server.Url("/file"), "GET", std::make_unique<DownloadHandlerFile>(dir / "partial.bin"));
  replacing = Fetch(std::move(replacing));
  EXPECT_EQ(replacing.error(), "");
  EXPECT_EQ(Testing::ReadFile(dir / "partial.bin"), "good");
}

TEST_F(HttpRequestTest, ServerThatFailsTwiceAnswersTheThirdRequest) {
  // Two scripted faults answer requests one and two, and the third gets the body with status 200.
  server.Serve("/flaky", {.body = "finally", .script = {Fault::WithStatus(500), Fault::WithStatus(500)}});
  std::vector<long> codes;
  for (int attempt = 0; attempt < 3; ++attempt)
    codes.push_back(Fetch(WebRequest::Get(server.Url("/flaky"))).responseCode());
  EXPECT_EQ(codes, (std::vector<long>{500, 500, 200}));
  // Three calls make exactly three requests, so the client does not retry a 500 by itself.
  EXPECT_EQ(server.RequestCount("/flaky"), 3u);
}

TEST_F(HttpRequestTest, ByteRangeResumesAPartialFile) {
  const auto body = SomeBytes(10000);
  server.Serve("/bundle", {.body = body});
  // The file holds bytes 0 to 99, so the range has to start at 100. The server then sends 10000 -
  // 100 = 9900 bytes, and appending them restores the whole body.
  std::ofstream(dir / "bundle.tmp", std::ios::binary) << body.substr(0, 100);
  WebRequest request(server.Url("/bundle"), "GET", std::make_unique<DownloadHandlerFile>(dir / "bundle.tmp", true));
  request.SetRequestHeader("Range", "bytes=100-");
  request = Fetch(std::move(request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.responseCode(), 206);
  EXPECT_EQ(request.downloadedBytes(), 9900u);
  EXPECT_EQ(request.GetResponseHeader("Content-Range"), "bytes 100-9999/10000");
  EXPECT_EQ(server.Requests().at(0).Header("Range"), "bytes=100-");
  EXPECT_EQ(Testing::ReadFile(dir / "bundle.tmp"), body);
}

// What each scripted behaviour looks like from the client's side.
TEST_F(HttpRequestTest, FaultBehavioursAsTheClientSeesThem) {
  const auto body = SomeBytes(4000);
  // bytes is the count the client receives. sameBytes tells whether they match the part of the
  // body that the status code promises.
  struct Case {
    const char* name;
    Fault fault;
    WebRequestResult result;
    long code;
    std::size_t bytes;
    bool sameBytes;
  };
  // Asking from byte 1000 of 4000 leaves 3000. An ignored range gives status 200 and all 4000, so
  // a caller that appends has to look at the code. Wrong bytes come with the right status and
  // length, so only comparing the content reveals them.
  const std::vector<Case> cases = {
      {"normal range", Fault::None(), WebRequestResult::Success, 206, 3000, true},
      {"ignored range", Fault::IgnoreRange(), WebRequestResult::Success, 200, 4000, true},
      {"wrong bytes", Fault::WrongBytes(), WebRequestResult::Success, 206, 3000, false},
      {"cut", Fault::CutAfter(700), WebRequestResult::ConnectionError, 206, 700, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case serves the same path again with its own fault.
    server.Serve("/f", {.body = body, .then = c.fault});
    auto request = WebRequest::Get(server.Url("/f"));
    request.SetRequestHeader("Range", "bytes=1000-");
    request = Fetch(std::move(request));
    EXPECT_EQ(request.result(), c.result) << request.error();
    EXPECT_EQ(request.responseCode(), c.code);
    EXPECT_EQ(request.downloadedBytes(), c.bytes);
    // A 200 carries the body from its start, a 206 from the requested offset of 1000.
    const std::string_view expected = c.code == 200 ? std::string_view(body) : std::string_view(body).substr(1000);
    // Only as much as arrived is compared, so the 700 bytes of the cut answer can still count as
    // correct.
    EXPECT_EQ(request.text() == expected.substr(0, request.text().size()), c.sameBytes);
  }
}

TEST_F(HttpRequestTest, ProgressFollowsTheAnnouncedLength) {
  // The server stops after 25000 of 100000 bytes, which holds progress still at 0.25 so that it
  // can be checked exactly.
  server.Serve("/slow", {.body = SomeBytes(100000), .then = Fault::StallAfter(25000)});
  auto request = WebRequest::Get(server.Url("/slow"));
  auto operation = request.Send();
  EXPECT_FLOAT_EQ(request.downloadProgress(), 0.0f);
  // Waits for the byte count and not for the end, because the stalled answer does not complete.
  // The request is still running when the test leaves it.
  ASSERT_TRUE(Testing::PumpUntil(app, [&] { return request.downloadedBytes() >= 25000; }));
  EXPECT_EQ(request.downloadedBytes(), 25000u);
  EXPECT_FLOAT_EQ(request.downloadProgress(), 0.25f);
  EXPECT_FLOAT_EQ(operation->progress(), 0.25f);
  EXPECT_FALSE(operation->isDone());
}

TEST_F(HttpRequestTest, RedirectsAreFollowedWithinTheLimit) {
  server.Serve("/final", {.body = "arrived"});
  // The Location is a bare path, so the client has to resolve it against the server's own address.
  server.Serve("/hop", {.body = "", .headers = {{"Location", "/final"}}, .then = Fault::WithStatus(302)});
  auto followed = Fetch(WebRequest::Get(server.Url("/hop")));
  EXPECT_EQ(followed.error(), "");
  EXPECT_EQ(followed.responseCode(), 200);
  EXPECT_EQ(followed.text(), "arrived");

  auto stopped = WebRequest::Get(server.Url("/hop"));
  // A limit of 0 follows no redirect. The 302 itself becomes the answer, and its Location can be
  // read by the caller.
  stopped.SetRedirectLimit(0);
  stopped = Fetch(std::move(stopped));
  EXPECT_EQ(stopped.responseCode(), 302);
  EXPECT_EQ(stopped.GetResponseHeader("Location"), "/final");
}

TEST_F(HttpRequestTest, RedirectToAFileUrlIsRefused) {
  std::ofstream(dir / "secret.txt") << "local secret";
  // The target is a real, readable file, so the request fails because of the change from HTTP to a
  // file URL and not because nothing is there. The last check makes sure that none of its content
  // reached the caller.
  server.Serve("/sneaky",
               {.headers = {{"Location", WebRequest::FileUrl(dir / "secret.txt")}}, .then = Fault::WithStatus(302)});
  auto request = Fetch(WebRequest::Get(server.Url("/sneaky")));
  EXPECT_TRUE(request.isNetworkError());
  EXPECT_EQ(request.text().find("local secret"), std::string_view::npos);
}

}  // namespace
