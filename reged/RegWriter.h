#pragma once
// Writes a REG file line by line, each line ended by carriage return and line
// feed, through a buffer so that the file sees few large writes. A file that
// could not be created, or a failed write, makes Close() report false; the
// lines are then dropped silently.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "reged/RegedHost.h"

namespace vsk::reged {

class RegWriter {
 public:
  explicit RegWriter(std::unique_ptr<OutputFile> file);
  RegWriter(RegWriter&&) noexcept = default;
  RegWriter& operator=(RegWriter&&) noexcept = default;
  ~RegWriter();

  void Line(std::string_view line);
  // Bytes that already hold their line ends.
  void Bytes(std::string_view bytes);
  // Writes "REGEDIT4" and an empty line.
  void Header();
  // Flushes and closes; false when any byte failed to reach the file.
  bool Close();
  bool Good() const { return file_ != nullptr && good_; }
  // Marks the file as incomplete: what follows is dropped and Close()
  // reports false.
  void Fail() { good_ = false; }

 private:
  void Flush();

  std::unique_ptr<OutputFile> file_;
  std::string buffer_;
  bool good_ = true;
};

// Copies a file's bytes from skip on into a new file that begins with
// prefix; false unless every byte arrived.
bool CopyFileBytes(Host& host, const std::string& from, const std::string& to, std::uint64_t skip = 0,
                   std::string_view prefix = {});
// Puts lines between the header of a written REG file and its body.
bool InsertAfterHeader(Host& host, const std::string& name, std::string_view lines);

// What every REG file the editor writes begins with.
inline constexpr std::string_view kHeader = "REGEDIT4\r\n\r\n";

}  // namespace vsk::reged
