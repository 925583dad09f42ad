#pragma once
// One file of a download batch: streams into a temporary file named by the expected CRC in
// the app's temporary cache folder, resumes a partial one with a byte range, is verified by
// length and CRC-32, and is copied to its final place when its batch is marked finished.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "assets/manifest/ManifestRecords.h"
#include "stage/net/WebRequest.h"

namespace hoard {

struct TempFileUse;

class Download {
 public:
  Download() = default;
  Download(std::string url, std::string filename, std::string hash, std::int64_t len);
  ~Download();
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;

  std::string url;
  std::string filename;  // final path
  std::string hash;      // expected CRC text, also the temporary file's name
  std::int64_t len = 0;
  std::int64_t position = 0;  // bytes now in the temporary file
  std::string error;          // of the last attempt; empty when there is none
  bool isFinished = false;
  bool canceled = false;
  // Size only, or size and CRC; the batch sets it from its asset service.
  VerifyBy verifyBy = VerifyBy::CRC;

  // The temporary cache folder + "/" + hash; makes that folder when missing.
  [[nodiscard]] std::string tempPath() const;

  // Begins or resumes: opens the temporary file and, unless it already holds `len` bytes,
  // sends a GET with "Range: bytes=<held>-".
  void Start();
  void Pause() { Cancel(true); }
  void UnPause() { Start(); }
  // Closes the file, deletes it unless `save`, marks the attempt cancelled and ends the GET.
  void Cancel(bool save);
  void Retry();
  // Appends buffer[index, index + length) to the temporary file; false when it cannot.
  bool Write(std::span<const std::uint8_t> buffer, std::size_t index, std::size_t length);
  // Records a transfer error, closes the file, ends the GET.
  void Finish();
  // Length, then (when `verifyBy` says CRC) the CRC of the temporary file; a missing
  // temporary file fails.
  [[nodiscard]] bool IsValid();
  // Copies the verified file over `filename` and stores its CRC text in the preference store
  // under `filename`; the temporary file goes once no other download still needs it.
  // False when the copy failed (logged; the temporary file stays).
  bool Copy();
  void CloseStream();
  void DisposeRequest();
  [[nodiscard]] std::string ToString() const;

  // The running GET (none between attempts) and whether the temporary file is open.
  [[nodiscard]] const Stage::WebRequest* request() const { return _request.get(); }
  [[nodiscard]] bool streamOpen() const { return static_cast<bool>(_stream); }

  // Shared temporary files (see TempFiles): a batch starts a download only once it may write
  // its file, gives the claim up when the download is verified or leaves the batch, and
  // keeps the verified file for the copy.
  [[nodiscard]] bool ClaimTempFile();
  void ReleaseTempFile();
  void KeepTempFileForCopy();

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  [[nodiscard]] std::string TempKey() const;
  [[nodiscard]] bool TempFileNeededByOthers() const;
  void DropKeep();

  std::unique_ptr<Stage::WebRequest> _request;
  std::unique_ptr<std::FILE, Closer> _stream;
  std::shared_ptr<TempFileUse> _use;
};

using DownloadPtr = std::shared_ptr<Download>;

}  // namespace hoard
