#include "reged/LineReader.h"

#include <algorithm>
#include <cstring>

#include "reged/Text.h"

namespace vsk::reged {
namespace {
constexpr std::size_t npos = static_cast<std::size_t>(-1);
}  // namespace

LineReader::LineReader(InputFile& file, Mode mode, std::size_t blockSize)
    : file_(file), mode_(mode), raw_(std::max<std::size_t>(blockSize, 16)), upper_(raw_.size()), ctrlZ_(npos) {}

std::size_t LineReader::Refill(std::size_t keep) {
  if (keep > 0) {
    std::memmove(raw_.data(), raw_.data() + keep, end_ - keep);
    std::memmove(upper_.data(), upper_.data() + keep, end_ - keep);
    fileOffset_ += keep;
    pos_ -= keep;
    end_ -= keep;
    if (ctrlZ_ != npos) ctrlZ_ -= keep;
  }
  matchValid_ = false;
  if (end_ == raw_.size()) {
    // A line longer than the block: lines have no length limit.
    raw_.resize(raw_.size() * 2);
    upper_.resize(raw_.size());
  }
  const std::size_t got = file_.Read(raw_.data() + end_, raw_.size() - end_);
  if (got == 0) {
    eof_ = true;
    return keep;
  }
  // A character the last block cut off is folded now that it is whole.
  const std::size_t from = end_ - unfolded_;
  unfolded_ = UpperCopy(raw_.data() + from, upper_.data() + from, end_ + got - from);
  if (!watched_ && !watch_.empty()) {
    // An occurrence lies within one line, and the current line is kept:
    // only the text behind the bytes already searched can hold a new one.
    const std::size_t from = end_ >= watch_.size() - 1 ? end_ - (watch_.size() - 1) : 0;
    watched_ = FindBytes(upper_.data() + from, end_ + got - from, watch_) != nullptr;
  }
  if (ctrlZ_ == npos && mode_ != Mode::Plain) {
    if (const void* z = std::memchr(raw_.data() + end_, 0x1A, got))
      ctrlZ_ = static_cast<std::size_t>(static_cast<const char*>(z) - raw_.data());
  }
  end_ += got;
  return keep;
}

void LineReader::Restart(std::uint64_t offset) {
  fileOffset_ = offset;
  pos_ = end_ = 0;
  unfolded_ = 0;
  ctrlZ_ = npos;
  eof_ = !file_.Seek(offset);
  matchValid_ = false;
}

void LineReader::ReadLine() {
  std::size_t start = pos_;
  std::size_t scan = pos_;
  std::size_t lineEnd = 0;
  for (;;) {
    const std::size_t stop = std::min(ctrlZ_, end_);
    const void* cr = scan < stop ? std::memchr(raw_.data() + scan, '\r', stop - scan) : nullptr;
    if (cr) {
      lineEnd = static_cast<std::size_t>(static_cast<const char*>(cr) - raw_.data());
      pos_ = lineEnd + 1;
      if (pos_ == end_ && !eof_) {
        const std::size_t moved = Refill(start);
        start -= moved;
        lineEnd -= moved;
      }
      if (pos_ < end_ && raw_[pos_] == '\n') ++pos_;
      break;
    }
    if (stop < end_ || eof_) {
      // A 0x1A or the end of the file ends the line.
      lineEnd = stop;
      pos_ = stop;
      break;
    }
    scan = end_;
    const std::size_t moved = Refill(start);
    start -= moved;
    scan -= moved;
  }
  // The end test looks at the byte behind the line: have it at hand.
  if (pos_ == end_ && !eof_) {
    const std::size_t moved = Refill(start);
    start -= moved;
    lineEnd -= moved;
  }
  lineStart_ = start;
  lineEnd_ = lineEnd;
}

bool LineReader::Next() {
  skipped_ = false;
  if (finished_) return false;
  if (mode_ != Mode::Snapshot) {
    if (!started_) {
      started_ = true;
      Refill(0);
    }
    if (DataEnded()) {
      finished_ = true;
      lineStart_ = lineEnd_ = pos_;
      return false;
    }
    ReadLine();
    return true;
  }
  if (!started_) {
    started_ = true;
    Refill(0);
  } else if (DataEnded()) {
    const std::uint64_t consumed = fileOffset_ + pos_;
    if (consumed + 1 >= file_.Size()) {
      finished_ = true;
      lineStart_ = lineEnd_ = pos_;
      return false;
    }
    // A stray 0x1A inside the file: skip ahead and drop the line tail there.
    Restart(consumed + kRecoverySkip);
    Refill(0);
    ReadLine();
    skipped_ = true;
    // The discarded tail may itself end at a 0x1A: then the line handed out
    // below is empty and the recovery runs again on the following call.
  }
  ReadLine();
  return true;
}

void LineReader::SetNeedle(std::string_view upperNeedle) {
  needle_.assign(upperNeedle);
  matchValid_ = false;
}

std::size_t LineReader::Find(std::size_t from) const {
  if (end_ < from + needle_.size()) return npos;
  const char* hit = FindBytes(upper_.data() + from, end_ - from, needle_);
  return hit ? static_cast<std::size_t>(hit - upper_.data()) : npos;
}

namespace {
const char* FindLast(const char* begin, const char* end, char c) {
#if defined(__GLIBC__)
  return static_cast<const char*>(memrchr(begin, c, static_cast<std::size_t>(end - begin)));
#else
  while (end != begin) {
    if (*--end == c) return end;
  }
  return nullptr;
#endif
}
}  // namespace

bool LineReader::SkipToMatch() {
  skippedKey_ = {};
  skippedContinues_ = false;
  // The line holding the next hit, or the last line begun in this block.
  const std::size_t target = SkipTarget();
  if (target == npos) return false;
  const char* raw = raw_.data();
  const char* cr = FindLast(raw + pos_, raw + target, '\r');
  if (!cr) return false;
  // cr lies before target, so the byte behind it is in the block; a line feed
  // there belongs to its line end (a hit never begins with one).
  std::size_t start = static_cast<std::size_t>(cr - raw) + 1;
  if (raw[start] == '\n') ++start;
  skippedContinues_ = cr > raw + pos_ && cr[-1] == '\\';
  // The last key line among the skipped ones: key lines are the only lines
  // that begin with a bracket.
  const char* upper = upper_.data();
  for (const char* end = raw + start;;) {
    const char* bracket = FindLast(raw + pos_, end, '[');
    if (!bracket) break;
    const std::size_t q = static_cast<std::size_t>(bracket - raw);
    const bool lineStart =
        q == pos_ || raw[q - 1] == '\r' || (raw[q - 1] == '\n' && q >= pos_ + 2 && raw[q - 2] == '\r');
    if (lineStart && q + 3 <= start && upper[q + 1] == 'H' && upper[q + 2] == 'K') {
      const char* lineEnd = static_cast<const char*>(std::memchr(bracket, '\r', start - q));
      skippedKey_ = std::string_view(upper + q, static_cast<std::size_t>(lineEnd - bracket));
      break;
    }
    end = bracket;
  }
  pos_ = start;
  return true;
}

std::size_t LineReader::SkipTarget() {
  if (mode_ != Mode::Snapshot || !started_ || finished_ || DataEnded() || needle_.empty()) return npos;
  const std::size_t stop = std::min(ctrlZ_, end_);
  if (pos_ >= stop) return npos;
  const std::size_t hit = NextHit();
  return hit != npos && hit < stop ? hit : stop - 1;
}

std::size_t LineReader::NextHit() {
  if (!matchValid_ || (matchPos_ != npos && matchPos_ < pos_)) {
    matchPos_ = Find(pos_);
    matchValid_ = true;
  }
  return matchPos_;
}

bool LineReader::SkipToSection() {
  // The section holding the next hit begins behind the last empty line
  // before it; without a hit, the last section begun in this block is kept
  // for the next block. The byte behind every carriage return looked at is
  // in the block, so a line feed there is seen.
  const std::size_t target = SkipTarget();
  if (target == npos) return false;
  const char* raw = raw_.data();
  for (const char* end = raw + target;;) {
    const char* cr = FindLast(raw + pos_, end, '\r');
    if (!cr) return false;
    const std::size_t c = static_cast<std::size_t>(cr - raw);
    // An empty line: its carriage return stands at a line start.
    const bool empty = c == pos_ || raw[c - 1] == '\r' || (raw[c - 1] == '\n' && c >= pos_ + 2 && raw[c - 2] == '\r');
    if (empty) {
      std::size_t start = c + 1;
      if (raw[start] == '\n') ++start;
      pos_ = start;
      return true;
    }
    end = cr;
  }
}

void LineReader::SetWatch(std::string_view upperText) {
  watch_.assign(upperText);
  watched_ = false;
}

bool LineReader::Matches() {
  if (needle_.empty()) return false;
  if (!matchValid_ || (matchPos_ != npos && matchPos_ < lineStart_)) {
    matchPos_ = Find(lineStart_);
    matchValid_ = true;
  }
  return matchPos_ != npos && matchPos_ + needle_.size() <= lineEnd_;
}

void RecoveryTracker::Recover(std::uint64_t at) {
  if (size_ != 0 && at + 1 >= size_) {
    state_ = State::Ended;
    return;
  }
  ++recoveries_;
  state_ = State::Skipping;
  skipTo_ = at + LineReader::kRecoverySkip;
}

const std::vector<RecoveryTracker::Piece>& RecoveryTracker::Line(std::uint64_t offset, std::string_view line) {
  pieces_.clear();
  // Where the line ends: at its carriage return, or at the end of the data.
  const std::uint64_t end = offset + line.size();
  const bool last = size_ != 0 && end >= size_;
  const auto ctrlZ = [&](std::uint64_t from) {
    const std::size_t z = line.find('\x1A', static_cast<std::size_t>(from - offset));
    return z == std::string_view::npos ? end : offset + z;
  };
  if (state_ == State::Reading) {
    const std::uint64_t z = ctrlZ(offset);
    // A 0x1A at a line start: the reader looks for the end of the data
    // before it reads a line, except on the first line and the one behind a
    // discarded tail.
    if (z == end || z > offset || fresh_) pieces_.push_back({offset, static_cast<std::size_t>(z - offset)});
    fresh_ = false;
    if (z == end) return pieces_;
    Recover(z);
  }
  // The skip ends in the first line whose line end lies at or behind where it
  // lands: the rest of that line is thrown away, unless a 0x1A there ends it
  // first and the reader recovers once more.
  while (state_ == State::Skipping && skipTo_ <= end) {
    const std::uint64_t q = ctrlZ(std::max(offset, skipTo_));
    if (q == end) {
      if (last) {
        skipTo_ = end;  // the tail runs into the end of the data
        return pieces_;
      }
      state_ = State::Reading;
      fresh_ = true;
      return pieces_;
    }
    pieces_.push_back({q, 0});
    Recover(q);
  }
  return pieces_;
}

std::vector<RecoveryTracker::Piece> RecoveryTracker::Finish() const {
  // A skip into the end, or a tail that was the data's last line: the reader
  // reads once more where nothing is left (as it does on empty data).
  if (state_ == State::Skipping) return {{std::max(skipTo_, size_), 0}};
  if (state_ == State::Reading && fresh_) return {{size_, 0}};
  return {};
}

}  // namespace vsk::reged
