#pragma once
// Byte streams over files and memory, for reading and writing content files.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Framework::Utility {

using Bytes = std::vector<std::uint8_t>;

// A file operation failed; the text names the file and the cause.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Stream {
 public:
  virtual ~Stream() = default;
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Reads up to buffer.size() bytes; 0 only at the end. Throws FileError.
  virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
  // Writes all of `data` at the position. Throws FileError.
  virtual void Write(std::span<const std::uint8_t> data) = 0;
  // Moves to an absolute position; past the end reads give 0 bytes.
  virtual void Seek(std::uint64_t position) = 0;
  [[nodiscard]] virtual std::uint64_t Position() const = 0;
  [[nodiscard]] virtual std::uint64_t Length() const = 0;
  virtual void Flush() {}

  // Reads until `buffer` is full or the stream ends; returns the count.
  std::size_t ReadFull(std::span<std::uint8_t> buffer);
};

}  // namespace Framework::Utility
