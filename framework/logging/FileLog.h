#pragma once
// The log file, opened for appending: every line goes to the file system as it is written.
#include <filesystem>
#include <string_view>

namespace Framework::Debugger {

class FileLog {
 public:
  // Appends to `path`, creating it when missing. A file that cannot be opened is reported on
  // the engine log; writes then do nothing.
  explicit FileLog(std::filesystem::path path);
  ~FileLog();
  FileLog(const FileLog&) = delete;
  FileLog& operator=(const FileLog&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] bool IsOpen() const { return m_sw >= 0; }

  // `content` and a line break in one write; an error is swallowed.
  void Write(std::string_view content);
  // `text` as it is (its lines already broken), in as few writes as it takes.
  void WriteText(std::string_view text);
  void Release();

 private:
  std::filesystem::path path_;
  int m_sw = -1;  // file descriptor
};

}  // namespace Framework::Debugger
