#pragma once
// Content files: name resolution (the writable data folder first, then the read-only content
// folder), streams over files and URLs, and the two scrambled formats:
//   content files (scripts, script archive): head (86 87 88 89), then the body XOR the file key
//   text files: fileHead (81 82 83 84), then the UTF-8 text XOR the file key
// The key repeats every 16 bytes; the same XOR scrambles and unscrambles.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "storage/files/MemoryStream.h"
#include "storage/files/Stream.h"

namespace Framework::Utility {

class FileUtility {
 public:
  static constexpr std::array<std::uint8_t, 4> head{0x86, 0x87, 0x88, 0x89};
  static constexpr std::array<std::uint8_t, 4> fileHead{0x81, 0x82, 0x83, 0x84};
  static constexpr std::size_t COPY_CHUNK = 2048;  // a multiple of the key length
  // Build settings (KORROW_FILE_ENCRYPT_KEY, KORROW_CODE_ENCRYPT_KEY).
  static const std::string_view FILE_ENCRYPT_KEY;
  static const std::array<std::uint8_t, 16> FILE_ENCRYPTY_KEY_CODE;
  static const std::string_view CODE_ENCRYPT_KEY;
  static const std::array<std::uint8_t, 26> CODE_ENCRYPT_KEY_CODE;

  // The read-only content folder.
  [[nodiscard]] static std::string DirRoot();
  // The first folder for look-ups; the writable data folder unless set. Log files go here too.
  [[nodiscard]] static std::string RealDirRoot();
  static void SetRealDirRoot(std::string folder);

  // RealDirRoot/file when that exists; else, with checkInclude, DirRoot/file (not checked).
  [[nodiscard]] static std::optional<std::string> GetFileRealPath(std::string_view file, bool checkInclude);
  [[nodiscard]] static std::string GetFileWriteFullPath(std::string_view filename);

  // A readable stream, or none when the file does not exist. A path with "://" is fetched
  // whole with a web request, the caller waiting; a failed fetch throws FileError with the
  // request's error text, "," and the URL.
  [[nodiscard]] static std::unique_ptr<Stream> OpenFile(std::string_view filePath);
  [[nodiscard]] static Bytes Fetch(std::string_view url);

  // The unscrambled body of a content file, positioned at 0. Throws FileError when the
  // file is missing.
  [[nodiscard]] static std::unique_ptr<MemoryStream> DecryptFile(std::string_view path);
  [[nodiscard]] static std::unique_ptr<MemoryStream> OpenEncryptFile(std::string_view path) {
    return DecryptFile(path);
  }
  static void DecryptFile(std::string_view orginalFile, std::string_view outputFile);
  static void EncryptFile(std::string_view inPath, std::string_view outPath);
  // At least 4 bytes that start with `head`. The stream form consumes those 4 bytes.
  [[nodiscard]] static bool IsFileEncrypt(std::string_view file);
  [[nodiscard]] static bool IsFileEncrypt(Stream* stream);

  // Saves the UTF-8 text under the writable data folder (folders made as needed).
  static bool SaveStrToFile(std::string_view str, std::string_view fileName, bool encrypt);
  // Replaces `path` whole (a failed save leaves the old file); with `encrypt`, in the text
  // format. Errors are logged and give false.
  static bool SaveBytesToPath(std::span<const std::uint8_t> data, const std::optional<std::string>& path, bool encrypt);
  [[nodiscard]] static std::optional<std::string> GetStrFromFile(std::string_view fileName, bool checkInside,
                                                                 bool encrypt);
  // The file's text (unscrambled with `encrypt`); none, with an error line, on any failure.
  [[nodiscard]] static std::optional<std::string> GetStrFromPath(const std::optional<std::string>& path, bool encrypt);

  // A memory stream's whole content, whatever its position; otherwise the rest of the stream.
  [[nodiscard]] static Bytes ReadAllBytes(Stream& stream);
  // Copies in chunks of COPY_CHUNK bytes, XOR-ing each with the file key when `encrypt`, then
  // flushes. An error is logged and ends the copy.
  static void CopyStream(Stream& input, Stream& output, bool encrypt);

  // XOR of the first `len` bytes (all of them when negative) with the file key.
  static void EncryptBytes(std::span<std::uint8_t> body, std::ptrdiff_t len = -1);
  // The same with the second (26-byte) key; no file format uses it.
  static void EncryptBytesByCode(std::span<std::uint8_t> body, std::ptrdiff_t len = -1);

  // Files transformed by a caller's cipher; no header.
  using ByteTransform = std::function<Bytes(std::span<const std::uint8_t> data, std::string_view key)>;
  static void EncryptRsaFile(std::string_view inPath, std::string_view outPath, const ByteTransform& encryptAction,
                             std::string_view key);
  [[nodiscard]] static std::unique_ptr<MemoryStream> DecryptRsaFile(std::string_view path,
                                                                    const ByteTransform& decryptAction,
                                                                    std::string_view key);
  static void DecryptRsaFile(std::string_view originalFile, std::string_view outputFile,
                             const ByteTransform& decryptAction, std::string_view key);

  // Makes the folder part of `filePath`; empty input does nothing.
  static void CreateDirectory(std::string_view filePath);
  // Creates or truncates the file with these bytes.
  static void CreatFile(std::string_view filePath, std::span<const std::uint8_t> bytes);
};

}  // namespace Framework::Utility
