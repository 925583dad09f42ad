// Stopping transfers: abort, dispose, destruction, time-outs on the manual clock, and the
// app going away, against the fault server's stalls.
#include <gtest/gtest.h>

#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/net/DownloadHandlerScript.h"
#include "tests/stage/net/Pump.h"
#include "tests/support/FaultServer.h"

using namespace Stage;
using Testing::Fault;
using Testing::PumpUntil;
using Testing::PumpUntilClosedByClient;
using Testing::PumpUntilDone;

namespace {

using namespace std::chrono_literals;

std::string Bytes(std::size_t n) { return std::string(n, 'b'); }

// Filled in by the callbacks from Counting, which hold a reference to it, so it must outlive the
// request that owns the handler.
struct Counts {
  std::size_t bytes = 0;
  int chunks = 0;
  int completed = 0;
};

std::unique_ptr<DownloadHandlerScript> Counting(Counts& counts) {
  return std::make_unique<DownloadHandlerScript>(
      [&counts](std::span<const std::uint8_t> data) {
        ++counts.chunks;
        counts.bytes += data.size();
        return true;
      },
      [&counts] { ++counts.completed; });
}

// An empty component that gives StoppingTheRoutineDisposesItsRequest something to run its routine
// on.
class Fetcher : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Test.NetStallFetcher";
};

struct TransferControlTest : ::testing::Test {
  App app;
  Testing::FaultServer server;
  Network& network = app.Module<Network>();

  // The body is 100000 bytes but the server stops after 1000, so a request for /stall can end only
  // by being stopped, timing out or losing its app.
  TransferControlTest() { server.Serve("/stall", {.body = Bytes(100000), .then = Fault::StallAfter(1000)}); }

  // A request that received its first 1000 bytes and waits for the rest forever.
  std::unique_ptr<WebRequest> MidTransfer(Counts& counts) {
    // On the heap so that a test can destroy the request in the middle of its transfer.
    auto request = std::make_unique<WebRequest>(server.Url("/stall"), "GET", Counting(counts));
    request->Send();
    EXPECT_TRUE(PumpUntil(app, [&] { return counts.bytes >= 1000; }));
    // Holds only if nothing else is running, so a test that calls this in a loop must have let go
    // of the previous request.
    EXPECT_EQ(network.runningCount(), 1u);
    return request;
  }
};

TEST_F(TransferControlTest, StoppingMidTransferLetsGoAtOnceWithNoCallbackAfter) {
  enum class How { Abort, Dispose, Destroy };
  for (const How how : {How::Abort, How::Dispose, How::Destroy}) {
    SCOPED_TRACE(static_cast<int>(how));
    Counts counts;
    auto request = MidTransfer(counts);
    // The server's count keeps growing over the three rounds, so each round waits for one more
    // than it found.
    const auto closedBefore = server.ClosedByClient();
    const int chunksBefore = counts.chunks;
    if (how == How::Abort) request->Abort();
    if (how == How::Dispose) request->Dispose();
    if (how == How::Destroy) request.reset();
    // Checked before another frame runs: the request must leave the module inside the call itself,
    // while the socket may close a little later.
    EXPECT_EQ(network.runningCount(), 0u);
    EXPECT_TRUE(PumpUntilClosedByClient(app, server, closedBefore + 1)) << "the connection stayed open";
    // Extra frames give a late callback the chance to show up in the counts.
    app.RunFrames(5);
    EXPECT_EQ(counts.chunks, chunksBefore);
    EXPECT_EQ(counts.completed, 0);
    // After How::Destroy the pointer is null and there is nothing left to ask.
    if (request) {
      EXPECT_TRUE(request->isDone());
      EXPECT_EQ(request->result(), WebRequestResult::ConnectionError);
      EXPECT_EQ(request->error(), "Request aborted");
      // Dispose drops the handler, while Abort keeps it along with whatever it received.
      EXPECT_EQ(request->downloadHandler() == nullptr, how == How::Dispose);
    }
  }
}

TEST_F(TransferControlTest, DisposeFromInsideTheReceiveCallbackIsSafe) {
  WebRequest* self = nullptr;
  int chunks = 0;
  WebRequest request(server.Url("/stall"), "GET", std::make_unique<DownloadHandlerScript>([&](auto) {
                       // The count comes before Dispose because the lambda and its captures may be
                       // gone afterwards; the return that follows uses none of them.
                       ++chunks;
                       self->Dispose();  // the handler itself goes while it runs
                       return true;
                     }));
  // The lambda captures self by reference, so setting it after construction is early enough: no
  // data arrives before Send.
  self = &request;
  request.Send();
  ASSERT_TRUE(PumpUntil(app, [&] { return chunks > 0; }));
  app.RunFrames(3);
  EXPECT_EQ(chunks, 1);
  EXPECT_EQ(network.runningCount(), 0u);
  EXPECT_TRUE(request.isDisposed());
  EXPECT_EQ(request.error(), "Request aborted");
}

TEST_F(TransferControlTest, CompleteCallbackMaySendTheNextRequest) {
  server.Serve("/one", {.body = "1"});
  server.Serve("/two", {.body = "2"});
  // Declared before first, so it outlives the handler whose callback assigns it.
  std::unique_ptr<WebRequest> second;
  WebRequest first(server.Url("/one"), "GET",
                   std::make_unique<DownloadHandlerScript>([](auto) { return true; },
                                                           [&] {
                                                             second = std::make_unique<WebRequest>(
                                                                 WebRequest::Get(server.Url("/two")));
                                                             second->Send();
                                                           }));
  first.Send();
  // second stays null until the first request completes, hence the null test before isDone.
  ASSERT_TRUE(PumpUntil(app, [&] { return second && second->isDone(); }));
  EXPECT_EQ(second->text(), "2");
}

TEST_F(TransferControlTest, TimeoutRunsOnTheAppClock) {
  server.Serve("/silent", {.body = "never", .then = Fault::Stall()});
  auto request = WebRequest::Get(server.Url("/silent"));
  request.SetTimeout(2);
  request.Send();
  // PumpUntil steps frames of 0 s, so reaching the server uses up none of the 2 s limit.
  ASSERT_TRUE(PumpUntil(app, [&] { return server.RequestCount("/silent") == 1; }));
  for (int i = 0; i < 3; ++i) app.Step(0.5);  // 1.5 s
  EXPECT_FALSE(request.isDone());
  // The fourth half second brings the clock to exactly 2 s, and reaching the limit is enough to
  // end the request.
  app.Step(0.5);  // 2 s
  ASSERT_TRUE(request.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Request timeout");
  EXPECT_EQ(network.runningCount(), 0u);
  EXPECT_TRUE(PumpUntilClosedByClient(app, server, 1));
}

TEST_F(TransferControlTest, TimeoutAlsoStopsAnAnswerThatStalledHalfway) {
  Counts counts;
  WebRequest request(server.Url("/stall"), "GET", Counting(counts));
  request.SetTimeout(1);
  request.Send();
  ASSERT_TRUE(PumpUntil(app, [&] { return counts.bytes >= 1000; }));
  // The 1000 bytes that did arrive do not extend the limit; one second of app time after Send ends
  // the request.
  app.RunFor(1.0);
  ASSERT_TRUE(request.isDone());
  EXPECT_EQ(request.error(), "Request timeout");
  EXPECT_EQ(counts.completed, 1);  // a time-out is the transfer's own end
}

TEST_F(TransferControlTest, NoTimeoutWaitsAsLongAsItTakes) {
  Counts counts;
  auto request = MidTransfer(counts);
  // 120 s pass on the app clock, and with no limit set that alone must not end the request.
  app.RunFor(120);
  EXPECT_FALSE(request->isDone());
}

TEST_F(TransferControlTest, StoppingTheRoutineDisposesItsRequest) {
  auto& host = SceneObject::Create("Fetcher").AddComponent<Fetcher>();
  bool resumed = false;
  // The request is a local of the coroutine, so destroying the coroutine's frame destroys the
  // request. The url and the flag pointer come in as parameters, which are copied into that frame,
  // instead of captures, which would live in the lambda.
  auto routine = [](std::string url, bool* after) -> Routine {
    WebRequest request = WebRequest::Get(std::move(url));
    co_await request.Send();
    *after = true;
  };
  auto handle = host.StartRoutine(routine(server.Url("/stall"), &resumed));
  ASSERT_TRUE(PumpUntil(app, [&] { return server.RequestCount("/stall") == 1; }));
  EXPECT_EQ(network.runningCount(), 1u);
  host.StopAllRoutines();
  EXPECT_EQ(network.runningCount(), 0u);
  EXPECT_TRUE(PumpUntilClosedByClient(app, server, 1));
  // Still false because the routine was dropped at its co_await and the line after it never ran.
  EXPECT_FALSE(resumed);
}

TEST(TransferAppLifetimeTest, RequestOutlivingItsAppReadsAbortedAndDisposesSafely) {
  Testing::FaultServer server;
  server.Serve("/stall", {.body = Bytes(5000), .then = Fault::StallAfter(10)});
  Counts counts;
  WebRequest request(server.Url("/stall"), "GET", Counting(counts));
  {
    // The inner scope ends the app while the request is in mid-transfer; the request and its
    // counts are declared outside and live on.
    App app;
    request.Send();
    ASSERT_TRUE(PumpUntil(app, [&] { return counts.bytes >= 10; }));
  }
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.error(), "Request aborted");
  EXPECT_EQ(counts.completed, 0);
  request.Dispose();
  // No app is left to step, so this waits on the server directly, for up to 10 s.
  EXPECT_TRUE(server.WaitForClosedByClient(1, 10s)) << "without an app the transfer ended with it";
}

TEST(TransferAppLifetimeTest, SendWithoutAnAppEndsWithAnError) {
  auto request = WebRequest::Get("http://127.0.0.1:9/");
  auto operation = request.Send();
  // Done as soon as Send returns, since without an app no later frame could finish it.
  EXPECT_TRUE(operation->isDone());
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "No engine app is running");
}

}  // namespace
