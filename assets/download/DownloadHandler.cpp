/*
 * Passes received data to the download's Write and, at the end of the body, sets the flag that
 * Downloader::VerifyFinished polls.
 */
#include "assets/download/DownloadHandler.h"

#include "assets/download/Download.h"

namespace hoard {

bool DownloadHandler::ReceiveData(std::span<const std::uint8_t> data) {
  if (data.empty()) return false;
  if (!_download->canceled) return _download->Write(data, 0, data.size());
  return true;
}

void DownloadHandler::CompleteContent() { _download->isFinished = true; }

}  // namespace hoard
