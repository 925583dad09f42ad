// The HTTP client against the fault server, on the manual clock: retries 3 seconds apart,
// failures after the last retry, headers, the POST exchange's message id, stopping.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "net/HttpClient.h"
#include "stage/core/SceneObject.h"
#include "stage/net/Network.h"
#include "stage/time/App.h"
#include "tests/support/FaultServer.h"

using namespace Framework::Net;
using Testing::Fault;

namespace {

using namespace std::chrono_literals;

// Owns the app, its network module and a local server, and collects what the callbacks report.
// `network` is initialised from `app`, so `app` has to be declared before it.
struct HttpClientTest : ::testing::Test {
  Stage::App app;
  Stage::Network& network = app.Module<Stage::Network>();
  Testing::FaultServer server;
  std::vector<std::string> successes;
  std::vector<std::string> failures;

  // Runs frames that add no time, so network work goes on while retry waits and timeouts stand
  // still. The frame limit keeps a condition that never holds from hanging the test.
  bool Pump(const std::function<bool()>& done, int maxFrames = 5000) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      network.WaitForActivity(2ms);
      app.Step(0);
    }
    // Asked once more, so that a condition met by the last step still counts.
    return done();
  }
  // The same with the clock moving, so that retry waits pass.
  bool PumpTimed(const std::function<bool()>& done, int maxFrames = 5000) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      network.WaitForActivity(2ms);
      // At 0.1 s a frame, a retry wait of 3 s passes in about 30 frames.
      app.Step(0.1);
    }
    return done();
  }
  // Frames until `n` requests reached the path and none is running any more.
  bool AnsweredTimes(std::string_view path, std::size_t n) {
    // The server counts a request before the client has dealt with its answer, so the count alone
    // would be too early. Zero running transfers shows that the attempt is over and the clock may
    // be moved.
    return Pump([&] { return server.RequestCount(path) == n && network.runningCount() == 0; });
  }
  // The callbacks keep `this`, so they may only run while the fixture lives. Nothing is sent until
  // `Execute`.
  std::shared_ptr<StageWebRequestWrap> Get(std::string_view path, int timeout = 0) {
    return HttpClient::CreateGet(
        server.Url(path), timeout, [this](const std::string& text) { successes.push_back(text); },
        [this](const std::string& error) { failures.push_back(error); });
  }
};

TEST_F(HttpClientTest, ServerFailingTwiceIsAnsweredAfterTwoWaitsOfThreeSeconds) {
  // The script answers the first two requests, and the third gets the body.
  server.Serve("/flaky", {.body = "hello", .script = {Fault::WithStatus(500), Fault::WithStatus(503)}});
  auto request = Get("/flaky");
  request->Execute();
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(AnsweredTimes("/flaky", attempt));
    // The two runs bracket the wait: nothing new after 2.9 s, the next request by 3.1 s.
    app.RunFor(2.9);
    EXPECT_EQ(server.RequestCount("/flaky"), attempt) << "no retry before 3 s";
    app.RunFor(0.2);
  }
  ASSERT_TRUE(Pump([&] { return !successes.empty(); }));
  // Leaves time for a stray retry or a second callback to show up.
  app.RunFor(5);
  EXPECT_EQ(successes, (std::vector<std::string>{"hello"}));
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(server.RequestCount("/flaky"), 3u);
  EXPECT_EQ(request->retryTimes(), 0);
}

TEST_F(HttpClientTest, RetryCountsDecideBetweenSuccessAndOneFailure) {
  struct Case {
    int retries;
    int failing;
    std::size_t requests;
    bool success;
  };
  // The requests expected are the smaller of retries and failures, plus one: 2 retries against 3
  // failures make 3 requests and fail, 1 against 1 makes 2 and succeeds.
  for (const Case c : {Case{0, 1, 1, false}, Case{2, 3, 3, false}, Case{1, 1, 2, true}, Case{2, 0, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.retries) + " retries, " + std::to_string(c.failing) + " failing");
    successes.clear();
    failures.clear();
    // A path of its own, such as "/case23", starts each case with a request count of zero.
    const std::string path = "/case" + std::to_string(c.retries) + std::to_string(c.failing);
    server.Serve(path, {.body = "fine",
                        .script = std::vector<Fault>(static_cast<std::size_t>(c.failing), Fault::WithStatus(500))});
    auto request = Get(path);
    request->SetRetryTimes(c.retries);
    request->Execute();
    ASSERT_TRUE(PumpTimed([&] { return successes.size() + failures.size() == 1; }));
    // Seven seconds are longer than two retry waits, so a request too many would be counted.
    app.RunFor(7);
    EXPECT_EQ(server.RequestCount(path), c.requests);
    EXPECT_EQ(successes.size(), c.success ? 1u : 0u);
    // Has to stop the test on a mismatch, because `failures[0]` is read next.
    ASSERT_EQ(failures.size(), c.success ? 0u : 1u);
    if (!c.success) {
      EXPECT_NE(failures[0].find("500"), std::string::npos) << failures[0];
    }
  }
}

TEST_F(HttpClientTest, NoRetriesMeansAFailureWithoutWaiting) {
  server.Serve("/down", {.body = "x", .then = Fault::WithStatus(500)});
  auto request = Get("/down");
  request->SetRetryTimes(0);
  request->Execute();
  // `Pump` never moves the clock, so a failure that came only after a wait would not arrive here.
  ASSERT_TRUE(Pump([&] { return !failures.empty(); }));
  EXPECT_DOUBLE_EQ(app.time().time, 0) << "the clock never moved";
  EXPECT_EQ(server.RequestCount("/down"), 1u);
}

TEST_F(HttpClientTest, TimeOutPerAttemptIsAFailure) {
  server.Serve("/stall", {.body = "late", .then = Fault::Stall()});
  auto request = Get("/stall", 2);
  request->SetRetryTimes(0);
  request->Execute();
  // The request must have reached the server before the clock moves, so that the 2 s limit runs
  // against a transfer under way: 1.9 s is within it, 2.1 s past it.
  ASSERT_TRUE(Pump([&] { return server.RequestCount("/stall") == 1; }));
  app.RunFor(1.9);
  EXPECT_TRUE(failures.empty());
  app.RunFor(0.2);
  ASSERT_EQ(failures, (std::vector<std::string>{"Request timeout"}));
  EXPECT_TRUE(server.WaitForClosedByClient(1, 10s));
}

TEST_F(HttpClientTest, HeadersWithAnEmptyPartAreNotSent) {
  server.Serve("/headers", {.body = "ok"});
  auto request = Get("/headers");
  // Titles and contents pair up by position: "X-Empty" lacks a content and "orphan" lacks a title.
  // The later `SetHead` replaces the value of "X-One".
  const std::vector<std::string> titles = {"X-One", "X-Empty", "", "X-Two"};
  const std::vector<std::string> contents = {"1", "", "orphan", "2"};
  request->SetHeads(titles, contents).SetHead("X-One", "replaced");
  request->Execute();
  ASSERT_TRUE(Pump([&] { return !successes.empty(); }));
  const auto recorded = server.Requests().at(0);
  EXPECT_EQ(recorded.Header("X-One"), "replaced");
  EXPECT_EQ(recorded.Header("X-Two"), "2");
  for (const auto& [name, value] : recorded.headers) EXPECT_NE(name, "X-Empty");
}

TEST_F(HttpClientTest, PostHandsBackTheMessageIdAndTheRawAnswer) {
  server.Serve("/msg", {.headers = {{"meta-msgid", "4711"}}, .echo = true});
  std::optional<std::pair<std::string, std::vector<std::uint8_t>>> answer;
  // The zero and the bytes above 127 would show if the body were handled as text on the way.
  const std::vector<std::uint8_t> body = {0, 1, 2, 0xFF, 0x80};
  auto request = HttpClient::CreatePost(
      server.Url("/msg"), body, 5,
      [&](const std::string& id, std::span<const std::uint8_t> data) {
        // The span does not own its bytes, so they are copied out for the checks after the
        // callback.
        answer.emplace(id, std::vector(data.begin(), data.end()));
      },
      [&](const std::string& error) { failures.push_back(error); });
  request->Execute();
  ASSERT_TRUE(Pump([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->first, "4711");
  EXPECT_EQ(answer->second, body);
  EXPECT_EQ(server.Requests().at(0).method, "POST");
}

TEST_F(HttpClientTest, StoppedOrHostlessRequestsCallNothing) {
  server.Serve("/fails", {.body = "x", .then = Fault::WithStatus(500)});
  auto stopped = Get("/fails");
  stopped->Execute();
  // Waits for the first attempt to fail, so that `Stop` meets the request during its retry wait.
  ASSERT_TRUE(AnsweredTimes("/fails", 1));
  stopped->Stop();
  app.RunFor(10);
  EXPECT_EQ(server.RequestCount("/fails"), 1u) << "no retry after Stop";

  server.Serve("/stall", {.body = "x", .then = Fault::Stall()});
  auto running = Get("/stall");
  running->Execute();
  ASSERT_TRUE(Pump([&] { return server.RequestCount("/stall") == 1; }));
  HttpClient::Instance().setEnabled(false);
  EXPECT_TRUE(server.WaitForClosedByClient(1, 10s)) << "disabling the client ends its transfers";
  EXPECT_EQ(network.runningCount(), 0u);
  // Enabled again, so that the last part depends on the inactive scene object alone.
  HttpClient::Instance().setEnabled(true);

  HttpClient::Instance().sceneObject().SetActive(false);
  Get("/fails")->Execute();
  app.RunFor(1);
  // The one request counted is still that of the stopped request above.
  EXPECT_EQ(server.RequestCount("/fails"), 1u) << "an inactive host starts nothing";
  EXPECT_TRUE(successes.empty());
  EXPECT_TRUE(failures.empty());
}

}  // namespace
