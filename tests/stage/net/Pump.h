#pragma once
// Advances the app's frames while real bytes travel over loopback. Frames of 0 s keep the
// manual clock still, so no time-out fires by accident; every loop is capped by a count.
#include <chrono>
#include <functional>

#include "stage/net/Network.h"
#include "stage/net/WebRequest.h"
#include "stage/time/App.h"

namespace Testing {

inline bool PumpUntil(Stage::App& app, const std::function<bool()>& done, int maxFrames = 2000) {
  auto& network = app.Module<Stage::Network>();
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (done()) return true;
    network.WaitForActivity(std::chrono::milliseconds(5));
    app.Step(0);
  }
  return done();
}

// The connection may close while the network module next runs rather than at once, so frames go
// on while the server waits to see it closed.
template <class Server>
bool PumpUntilClosedByClient(Stage::App& app, const Server& server, std::size_t count, int maxFrames = 1000) {
  for (int frame = 0; frame < maxFrames; ++frame) {
    if (server.WaitForClosedByClient(count, std::chrono::milliseconds(10))) return true;
    app.Step(0);
  }
  return false;
}

inline bool PumpUntilDone(Stage::App& app, const Stage::WebRequest& request, int maxFrames = 2000) {
  return PumpUntil(
      app, [&] { return request.isDone(); }, maxFrames);
}

}  // namespace Testing
