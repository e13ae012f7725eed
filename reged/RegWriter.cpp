/*
 * Gathers output in a buffer and passes it to the file in large blocks, and copies files with a
 * new beginning. Once good_ is false, for want of a file or after a failed write, it stays so and
 * later text is dropped; Close() is what reports it.
 */
#include "reged/RegWriter.h"

#include <vector>

namespace vsk::reged {
namespace {
constexpr std::size_t kFlushSize = 256 * 1024;
}

RegWriter::RegWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)), good_(file_ != nullptr) {
  buffer_.reserve(kFlushSize + 4096);
}

RegWriter::~RegWriter() {
  // The result is lost here; call Close() to learn whether the file is whole.
  if (file_) Close();
}

void RegWriter::Flush() {
  if (!buffer_.empty() && good_ && file_) good_ = file_->Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void RegWriter::Line(std::string_view line) {
  if (!good_) return;
  buffer_.append(line);
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kFlushSize) Flush();
}

void RegWriter::Bytes(std::string_view bytes) {
  if (!good_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushSize) Flush();
}

void RegWriter::Header() {
  Line("REGEDIT4");
  Line("");
}

bool RegWriter::Close() {
  if (!file_) return false;
  Flush();
  const bool closed = file_->Close();
  file_.reset();
  return good_ && closed;
}

bool CopyFileBytes(Host& host, const std::string& from, const std::string& to, std::uint64_t skip,
                   std::string_view prefix) {
  std::unique_ptr<InputFile> in = host.OpenRead(from);
  if (!in) return false;
  const std::uint64_t size = in->Size();
  // Tested before the target is created, so a file too short leaves the target untouched.
  if (skip > size || (skip > 0 && !in->Seek(skip))) return false;
  std::unique_ptr<OutputFile> out = host.Create(to);
  if (!out) return false;
  bool ok = prefix.empty() || out->Write(prefix.data(), prefix.size());
  std::vector<char> block(256 * 1024);
  std::uint64_t copied = 0;
  while (ok) {
    const std::size_t got = in->Read(block.data(), block.size());
    if (got == 0) break;
    ok = out->Write(block.data(), got);
    copied += got;
  }
  ok = out->Close() && ok;
  // A read of 0 ends the loop whatever its cause, so the count must prove that everything behind
  // skip arrived.
  return ok && copied == size - skip;
}

bool InsertAfterHeader(Host& host, const std::string& name, std::string_view lines) {
  if (lines.empty()) return true;
  // The file is moved aside because it is read while its own name is created anew.
  const std::string body = name + ".tmp";
  host.Delete(body);
  if (!host.Rename(name, body)) return false;
  const bool ok = CopyFileBytes(host, body, name, kHeader.size(), std::string(kHeader) + std::string(lines));
  host.Delete(body);
  return ok;
}

}  // namespace vsk::reged
