#include "storage/files/FileUtility.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "stage/files/AtomicWrite.h"
#include "stage/log/Log.h"
#include "stage/net/DownloadHandlerBuffer.h"
#include "stage/net/Network.h"
#include "stage/net/WebRequest.h"
#include "stage/paths/Paths.h"
#include "storage/files/FileStream.h"
#include "util/format/Format.h"

namespace Framework::Utility {
namespace {

constexpr std::string_view kFileKey = KORROW_FILE_ENCRYPT_KEY;
constexpr std::string_view kCodeKey = KORROW_CODE_ENCRYPT_KEY;
// KeyBytes reads exactly this many characters, so the lengths must match its template arguments.
// They also choose the path in Xor: 16 divides 32 and takes the vector loop, 26 does not and takes
// the block loop.
static_assert(kFileKey.size() == 16, "KORROW_FILE_ENCRYPT_KEY must be 16 ASCII characters");
static_assert(kCodeKey.size() == 26, "KORROW_CODE_ENCRYPT_KEY must be 26 ASCII characters");

template <std::size_t N>
constexpr std::array<std::uint8_t, N> KeyBytes(std::string_view text) {
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) bytes[i] = static_cast<std::uint8_t>(text[i]);
  return bytes;
}

std::mutex rootMutex;
std::string realDirRoot;

std::filesystem::path PathOf(std::string_view text) { return std::filesystem::path(std::string(text)); }

// A negative len selects the whole body and 0 selects nothing. A len past the end throws instead
// of being shortened: for a 10-byte body, 10 passes and 11 throws. The sign is tested first
// because a negative value cast to size_t would become huge.
std::span<std::uint8_t> Prefix(std::span<std::uint8_t> body, std::ptrdiff_t len) {
  if (len < 0) return body;
  if (static_cast<std::size_t>(len) > body.size()) {
    throw std::out_of_range("scrambling " + std::to_string(len) + " bytes of a buffer of " +
                            std::to_string(body.size()));
  }
  return body.first(static_cast<std::size_t>(len));
}

// A key that divides 32 bytes repeats whole in one 32-byte vector, so the loop keeps it in a
// register and XORs 32 bytes a step (with wide instructions where the processor has them).
using Lanes = std::uint8_t __attribute__((vector_size(32)));

// Sanitizers instrument the clones' resolver, which runs while the library is being relocated,
// before their runtime (or, in a shared library, its calls) can be reached.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define KORROW_XOR_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define KORROW_XOR_CLONES
#endif
#endif
#ifndef KORROW_XOR_CLONES
#define KORROW_XOR_CLONES __attribute__((target_clones("avx2", "default")))
#endif

KORROW_XOR_CLONES void XorLanes(std::uint8_t* __restrict p, std::size_t n, const std::uint8_t* __restrict repeatedKey) {
  Lanes k;
  std::memcpy(&k, repeatedKey, sizeof k);
  std::size_t i = 0;
  for (; i + sizeof k <= n; i += sizeof k) {
    Lanes v;
    std::memcpy(&v, p + i, sizeof v);
    v ^= k;
    std::memcpy(p + i, &v, sizeof v);
  }
  for (std::size_t j = 0; i < n; ++i, ++j) p[i] ^= repeatedKey[j];
}

template <std::size_t N>
const std::uint8_t* RepeatedKey(const std::array<std::uint8_t, N>& key) {
  // Built once for each key length, from the first key passed in. This holds as long as a single
  // key of each length uses the vector path; a second 16-byte key would get the first one's table.
  static const std::array<std::uint8_t, sizeof(Lanes)> lanes = [&key] {
    std::array<std::uint8_t, sizeof(Lanes)> k{};
    for (std::size_t i = 0; i < k.size(); ++i) k[i] = key[i % N];
    return k;
  }();
  return lanes.data();
}

// Whole key-length blocks first: the inner loop has a fixed count and vectorises.
template <std::size_t N>
void Xor(std::span<std::uint8_t> body, const std::array<std::uint8_t, N>& key) {
  if constexpr (32 % N == 0) {
    XorLanes(body.data(), body.size(), RepeatedKey(key));
  } else {
    std::uint8_t* p = body.data();
    std::size_t left = body.size();
    // With a 26-byte key and 60 bytes, two whole blocks cover 52 and the loop after this one
    // handles the remaining 8 from the start of the key.
    for (; left >= N; left -= N, p += N) {
      for (std::size_t j = 0; j < N; ++j) p[j] ^= key[j];
    }
    for (std::size_t j = 0; j < left; ++j) p[j] ^= key[j];
  }
}

Bytes ReadWholeFile(std::string_view path) {
  const auto stream = FileStream::OpenRead(PathOf(path));
  return FileUtility::ReadAllBytes(*stream);
}

// Replaces the file whole: a failed write leaves the old one as it was.
void WriteWholeFile(std::string_view path, std::span<const std::uint8_t> prefix, std::span<const std::uint8_t> body) {
  // WriteAtomically reports failure as a non-empty text, which is turned into an exception here so
  // that callers have one kind of error to handle.
  if (auto error = Stage::Files::WriteAtomically(PathOf(path), {prefix, body}); !error.empty()) throw FileError(error);
}

// The offset must not exceed the size, or the subtraction wraps round. The bytes are taken as they
// are, with no check that they form valid UTF-8.
std::string Utf8Text(const Bytes& bytes, std::size_t from) {
  return {reinterpret_cast<const char*>(bytes.data()) + from, bytes.size() - from};
}

}  // namespace

const std::string_view FileUtility::FILE_ENCRYPT_KEY = kFileKey;
const std::array<std::uint8_t, 16> FileUtility::FILE_ENCRYPTY_KEY_CODE = KeyBytes<16>(kFileKey);
const std::string_view FileUtility::CODE_ENCRYPT_KEY = kCodeKey;
const std::array<std::uint8_t, 26> FileUtility::CODE_ENCRYPT_KEY_CODE = KeyBytes<26>(kCodeKey);

std::string FileUtility::DirRoot() { return Stage::Paths::Current().contentDir.string(); }

// Filled in on first use and returned by value, so the caller's copy is unaffected by a later
// SetRealDirRoot. Setting an empty folder makes the next call take the data folder again.
std::string FileUtility::RealDirRoot() {
  const std::scoped_lock lock(rootMutex);
  if (realDirRoot.empty()) realDirRoot = Stage::Paths::Current().dataDir.string();
  return realDirRoot;
}

void FileUtility::SetRealDirRoot(std::string folder) {
  const std::scoped_lock lock(rootMutex);
  realDirRoot = std::move(folder);
}

// A file under the writable root wins over one of the same name in the content folder. The content
// path is returned without testing that it exists, so a result does not mean the file can be
// opened; nullopt comes back only when checkInclude is false.
std::optional<std::string> FileUtility::GetFileRealPath(std::string_view file, bool checkInclude) {
  auto writable = PathOf(RealDirRoot()) / PathOf(file);
  std::error_code error;
  if (std::filesystem::is_regular_file(writable, error)) return writable.string();
  if (checkInclude) return (PathOf(DirRoot()) / PathOf(file)).string();
  return std::nullopt;
}

std::string FileUtility::GetFileWriteFullPath(std::string_view filename) {
  return (PathOf(RealDirRoot()) / PathOf(filename)).string();
}

// A missing or unopenable local file gives nullptr, but a failed fetch throws FileError, so
// callers have to be ready for both.
std::unique_ptr<Stream> FileUtility::OpenFile(std::string_view filePath) {
  if (filePath.find("://") != std::string_view::npos) return std::make_unique<MemoryStream>(Fetch(filePath));
  std::error_code error;
  if (!std::filesystem::is_regular_file(PathOf(filePath), error)) return nullptr;
  try {
    return FileStream::OpenRead(PathOf(filePath));
  } catch (const FileError&) {
    return nullptr;  // gone between the test and the open
  }
}

Bytes FileUtility::Fetch(std::string_view url) {
  // Meant for local content URLs: the caller waits here while the transfer runs.
  constexpr auto kLimit = std::chrono::seconds(30);
  Stage::WebRequest request(std::string(url), "GET", std::make_unique<Stage::DownloadHandlerBuffer>());
  (void)request.Send();
  Stage::App* app = Stage::App::TryCurrent();
  const auto started = std::chrono::steady_clock::now();
  // The network is driven from this loop, since the waiting caller may be the one that would
  // otherwise advance it. Each pass waits up to 20 ms for activity, and the limit is checked
  // between passes. Without an app the loop is skipped, and an unfinished request ends in the
  // exception below.
  while (app && !request.isDone()) {
    auto& network = app->Module<Stage::Network>();
    network.WaitForActivity(std::chrono::milliseconds(20));
    network.Advance();
    if (std::chrono::steady_clock::now() - started > kLimit) {
      request.Abort();
      throw FileError("Request timeout," + std::string(url));
    }
  }
  if (!request.isDone() || !request.error().empty())
    throw FileError((request.error().empty() ? std::string("no engine to fetch with") : request.error()) + "," +
                    std::string(url));
  const auto body = request.data();
  return Bytes(body.begin(), body.end());
}

std::unique_ptr<MemoryStream> FileUtility::DecryptFile(std::string_view path) {
  const auto input = OpenFile(path);
  if (!input) throw FileError("no scrambled file at " + std::string(path));
  // The header is skipped by its length and not compared, so the path must name a file laid out as
  // EncryptFile writes it; IsFileEncrypt does the comparing.
  input->Seek(head.size());
  auto output = std::make_unique<MemoryStream>();
  CopyStream(*input, *output, true);
  // Writing left the position at the end; callers expect to read from the start.
  output->Seek(0);
  return output;
}

void FileUtility::DecryptFile(std::string_view orginalFile, std::string_view outputFile) {
  const auto body = DecryptFile(orginalFile);
  WriteWholeFile(outputFile, {}, body->bytes());
}

// The input is read completely and closed before anything is written, so both paths may name the
// same file.
void FileUtility::EncryptFile(std::string_view inPath, std::string_view outPath) {
  Bytes body = ReadWholeFile(inPath);
  EncryptBytes(body);
  WriteWholeFile(outPath, head, body);
}

bool FileUtility::IsFileEncrypt(std::string_view file) {
  try {
    const auto stream = OpenFile(file);
    return IsFileEncrypt(stream.get());
  } catch (const std::exception&) {
    return false;
  }
}

// Reads up to four bytes and leaves the stream after them, so seek back before using it for
// anything else. A stream shorter than four bytes counts as not scrambled.
bool FileUtility::IsFileEncrypt(Stream* stream) {
  if (stream == nullptr) return false;
  std::array<std::uint8_t, 4> start{};
  return stream->ReadFull(start) == start.size() && start == head;
}

bool FileUtility::SaveStrToFile(std::string_view str, std::string_view fileName, bool encrypt) {
  const std::string path = GetFileWriteFullPath(fileName);
  try {
    CreateDirectory(path);
  } catch (const std::exception& error) {
    Stage::Log::Error(Format("SaveBytesToPath {0} err:{1}", path, error.what()));
    return false;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(str.data());
  return SaveBytesToPath(std::span(bytes, str.size()), path, encrypt);
}

bool FileUtility::SaveBytesToPath(std::span<const std::uint8_t> data, const std::optional<std::string>& path,
                                  bool encrypt) {
  if (!path) return false;
  try {
    if (encrypt) {
      // The caller's data is read-only and scrambling works in place, hence the copy.
      Bytes body(data.begin(), data.end());
      EncryptBytes(body);
      WriteWholeFile(*path, fileHead, body);
    } else {
      WriteWholeFile(*path, {}, data);
    }
    return true;
  } catch (const std::exception& error) {
    Stage::Log::Error(Format("SaveBytesToPath {0} err:{1}", *path, error.what()));
    return false;
  }
}

std::optional<std::string> FileUtility::GetStrFromFile(std::string_view fileName, bool checkInside, bool encrypt) {
  return GetStrFromPath(GetFileRealPath(fileName, checkInside), encrypt);
}

std::optional<std::string> FileUtility::GetStrFromPath(const std::optional<std::string>& path, bool encrypt) {
  if (!path) return std::nullopt;
  try {
    const auto stream = OpenFile(*path);
    if (!stream) return std::nullopt;
    if (encrypt) {
      // Scrambled text is read past its header and returned as it is; the byte order mark is
      // looked for only in plain files.
      stream->Seek(fileHead.size());
      MemoryStream text;
      CopyStream(*stream, text, true);
      return Utf8Text(text.bytes(), 0);
    }
    const Bytes bytes = ReadAllBytes(*stream);
    constexpr std::array<std::uint8_t, 3> kByteOrderMark{0xEF, 0xBB, 0xBF};
    // The size test keeps the comparison within the buffer. The bytes EF BB BF 41 come back as
    // "A", and a file holding just the mark gives an empty string.
    const bool marked = bytes.size() >= 3 && std::equal(kByteOrderMark.begin(), kByteOrderMark.end(), bytes.begin());
    return Utf8Text(bytes, marked ? 3 : 0);
  } catch (const std::exception& error) {
    Stage::Log::Error("GetStrFromPath " + *path + " --- Error:" + error.what());
    return std::nullopt;
  }
}

Bytes FileUtility::ReadAllBytes(Stream& stream) {
  if (const auto* memory = dynamic_cast<const MemoryStream*>(&stream)) return memory->bytes();
  const auto length = stream.Length();
  const auto position = stream.Position();
  Bytes bytes(length > position ? static_cast<std::size_t>(length - position) : 0);
  bytes.resize(stream.ReadFull(bytes));
  // A file that grew while we read: take the rest too.
  std::array<std::uint8_t, COPY_CHUNK> chunk{};
  while (const auto n = stream.Read(chunk))
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  return bytes;
}

void FileUtility::CopyStream(Stream& input, Stream& output, bool encrypt) {
  try {
    // EncryptBytes starts the key afresh on each call, so COPY_CHUNK has to be a multiple of the
    // 16-byte key. A plain Read could return, say, 10 bytes, and the next chunk would then start
    // at key byte 0 instead of 10.
    std::array<std::uint8_t, COPY_CHUNK> chunk{};
    // Every chunk but the last is filled whole, so the key stays in step across chunks.
    while (const auto n = input.ReadFull(chunk)) {
      const auto part = std::span(chunk).first(n);
      if (encrypt) EncryptBytes(part);
      output.Write(part);
    }
    output.Flush();
  } catch (const std::exception& error) {
    // The error is logged and goes no further, so the output keeps whatever was written before it
    // and the caller sees no exception.
    Stage::Log::Error(std::string("fail to copy stream: ") + error.what());
  }
}

void FileUtility::EncryptBytes(std::span<std::uint8_t> body, std::ptrdiff_t len) {
  Xor(Prefix(body, len), FILE_ENCRYPTY_KEY_CODE);
}

void FileUtility::EncryptBytesByCode(std::span<std::uint8_t> body, std::ptrdiff_t len) {
  Xor(Prefix(body, len), CODE_ENCRYPT_KEY_CODE);
}

void FileUtility::EncryptRsaFile(std::string_view inPath, std::string_view outPath, const ByteTransform& encryptAction,
                                 std::string_view key) {
  WriteWholeFile(outPath, {}, encryptAction(ReadWholeFile(inPath), key));
}

std::unique_ptr<MemoryStream> FileUtility::DecryptRsaFile(std::string_view path, const ByteTransform& decryptAction,
                                                          std::string_view key) {
  const auto input = OpenFile(path);
  if (!input) throw FileError("no file at " + std::string(path));
  return std::make_unique<MemoryStream>(decryptAction(ReadAllBytes(*input), key));
}

void FileUtility::DecryptRsaFile(std::string_view originalFile, std::string_view outputFile,
                                 const ByteTransform& decryptAction, std::string_view key) {
  // The plain bytes are complete in memory before the output is replaced, so a transform that
  // throws leaves an existing output file untouched.
  const auto plain = DecryptRsaFile(originalFile, decryptAction, key);
  WriteWholeFile(outputFile, {}, plain->bytes());
}

// Takes the path of a file and creates the folders above it, not the last part: "data/save/a.txt"
// makes "data/save", and a bare "a.txt" needs nothing. Folders that already exist are no error.
void FileUtility::CreateDirectory(std::string_view filePath) {
  if (filePath.empty()) return;
  const auto folder = PathOf(filePath).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder);
}

void FileUtility::CreatFile(std::string_view filePath, std::span<const std::uint8_t> bytes) {
  WriteWholeFile(filePath, {}, bytes);
}

}  // namespace Framework::Utility
