#pragma once
#include <filesystem>
#include <memory>

#include "storage/files/Stream.h"

namespace Framework::Utility {

class FileStream final : public Stream {
 public:
  // Opens an existing file for reading; others may still read and write it. Throws FileError.
  [[nodiscard]] static std::unique_ptr<FileStream> OpenRead(const std::filesystem::path& path);
  // Creates or truncates a file for writing. Throws FileError.
  [[nodiscard]] static std::unique_ptr<FileStream> Create(const std::filesystem::path& path);
  ~FileStream() override;

  std::size_t Read(std::span<std::uint8_t> buffer) override;
  void Write(std::span<const std::uint8_t> data) override;
  void Seek(std::uint64_t position) override;
  [[nodiscard]] std::uint64_t Position() const override { return position_; }
  [[nodiscard]] std::uint64_t Length() const override;
  // Hands the written bytes to the device.
  void Flush() override;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  FileStream(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  [[noreturn]] void Fail(const char* what) const;

  int fd_;
  std::filesystem::path path_;
  std::uint64_t position_ = 0;
};

}  // namespace Framework::Utility
