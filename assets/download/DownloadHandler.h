#pragma once
// Receives the body of a download's running GET and appends it to the download's open
// temporary file. Bodies of HTTP error answers are kept out of the file.
#include "stage/net/DownloadHandler.h"

namespace hoard {

class Download;

class DownloadHandler final : public Stage::DownloadHandler {
 public:
  explicit DownloadHandler(Download& download) : _download(&download) {}

  // No data: false, which stops the transfer. Otherwise appends (unless the download was
  // cancelled) and goes on.
  bool ReceiveData(std::span<const std::uint8_t> data) override;
  void CompleteContent() override;
  [[nodiscard]] bool wantsErrorBodies() const override { return false; }

 private:
  Download* _download;  // owns the request that owns this handler
};

}  // namespace hoard
