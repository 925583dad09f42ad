#pragma once

namespace Stage {

// How a web request ended.
enum class WebRequestResult {
  InProgress,
  Success,
  ConnectionError,      // no answer: connection, TLS, time-out, abort, network not reachable
  ProtocolError,        // the server answered with an HTTP error status (400 and up)
  DataProcessingError,  // the download handler refused the data or could not keep it
};

}  // namespace Stage
