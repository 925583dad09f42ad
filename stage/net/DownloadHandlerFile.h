#pragma once
// Writes the body to a file. Replacing (the default): the body goes to a sibling ".part"
// file that replaces the target only when the transfer succeeds, so a failed download
// leaves an existing file as it was. Appending: the body is added to the end of the file as
// it arrives (resuming with a byte range), and what arrived stays even when the transfer
// fails. Bodies of HTTP error answers are never written.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "stage/net/DownloadHandler.h"

namespace Stage {

class DownloadHandlerFile final : public DownloadHandler {
 public:
  explicit DownloadHandlerFile(std::filesystem::path path, bool append = false);
  ~DownloadHandlerFile() override;

  bool ReceiveData(std::span<const std::uint8_t> data) override;
  bool TransferEnded(bool succeeded) override;
  [[nodiscard]] bool wantsErrorBodies() const override { return false; }
  [[nodiscard]] std::string error() const override { return error_; }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] bool append() const { return append_; }
  // Bytes written by this handler (not counting what an appended file held before).
  [[nodiscard]] std::uint64_t written() const { return written_; }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  [[nodiscard]] std::filesystem::path writePath() const;
  bool Open();
  bool Close();
  bool Fail(std::string what);

  std::filesystem::path path_;
  bool append_;
  std::unique_ptr<std::FILE, Closer> file_;
  std::uint64_t written_ = 0;
  std::string error_;
  bool finished_ = false;
};

}  // namespace Stage
