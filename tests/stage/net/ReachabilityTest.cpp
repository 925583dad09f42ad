// The reachability switch: while the network is not reachable, http requests fail as on a
// device without a connection, and file reads go on.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/stage/net/Pump.h"
#include "tests/support/FaultServer.h"
#include "tests/support/TempDir.h"

using namespace Stage;
using Testing::Fault;
using Testing::PumpUntil;
using Testing::PumpUntilClosedByClient;
using Testing::PumpUntilDone;

namespace {

using namespace std::chrono_literals;
// Starts with the same words as the error for a closed port, so code that checks only that
// beginning handles both alike.
constexpr auto kNoNetwork = "Cannot connect to destination host: the network is not reachable";

struct ReachabilityTest : ::testing::Test {
  App app;
  // Refers into app, so it must stay declared after it.
  Network& network = app.Module<Network>();
  Testing::FaultServer server;
  ReachabilityTest() { server.Serve("/data", {.body = "online"}); }
};

TEST_F(ReachabilityTest, DesktopReportsTheLocalAreaNetwork) {
  // Read before any SetReachability call, so this is the starting value.
  EXPECT_EQ(network.reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
}

TEST_F(ReachabilityTest, NewRequestsFailWithoutReachingTheServer) {
  network.SetReachability(NetworkReachability::NotReachable);
  auto request = WebRequest::Get(server.Url("/data"));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), kNoNetwork);
  // The request ended in the client: the server never saw it.
  EXPECT_EQ(server.RequestCount("/data"), 0u);

  // The switch works both ways on a running app, and a mobile connection counts as reachable too.
  // The failed request stays failed, so a new one is made.
  network.SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
  auto again = WebRequest::Get(server.Url("/data"));
  again.Send();
  ASSERT_TRUE(PumpUntilDone(app, again));
  EXPECT_EQ(again.text(), "online");
}

TEST_F(ReachabilityTest, RunningRequestsFailWhenTheNetworkGoes) {
  // Stalling after 100 of 5000 bytes keeps the transfer open, so it is surely running when the
  // switch turns.
  server.Serve("/stall", {.body = std::string(5000, 's'), .then = Fault::StallAfter(100)});
  auto request = WebRequest::Get(server.Url("/stall"));
  request.Send();
  ASSERT_TRUE(PumpUntil(app, [&] { return request.downloadedBytes() >= 100; }));
  network.SetReachability(NetworkReachability::NotReachable);
  EXPECT_FALSE(request.isDone());  // as on a device: noticed by the next frame
  app.Step(0);
  ASSERT_TRUE(request.isDone());
  EXPECT_EQ(request.error(), kNoNetwork);
  // The transfer is let go in the same frame that ends the request; the server may need further
  // frames to see the connection close.
  EXPECT_EQ(network.runningCount(), 0u);
  EXPECT_TRUE(PumpUntilClosedByClient(app, server, 1));
}

TEST_F(ReachabilityTest, FileReadsDoNotNeedTheNetwork) {
  Testing::TempDir dir;
  std::ofstream(dir / "local.txt") << "shipped";
  network.SetReachability(NetworkReachability::NotReachable);
  // The same class reads files, so the switch has to look at the kind of address and not refuse
  // each request.
  auto request = WebRequest::Get(WebRequest::FileUrl(dir / "local.txt"));
  request.Send();
  ASSERT_TRUE(PumpUntilDone(app, request));
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.text(), "shipped");
}

}  // namespace
