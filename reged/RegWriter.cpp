#include "reged/RegWriter.h"

namespace vsk::reged {
namespace {
constexpr std::size_t kFlushSize = 256 * 1024;
}

RegWriter::RegWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)), good_(file_ != nullptr) {
  buffer_.reserve(kFlushSize + 4096);
}

RegWriter::~RegWriter() {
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

}  // namespace vsk::reged
