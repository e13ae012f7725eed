#pragma once
// The one line reader of the editor: the settings file and every scan of the
// registry snapshot go through it.
//
// A line ends at a carriage return; a line feed directly behind it belongs to
// the same line end, a line feed anywhere else is an ordinary character. A
// byte 0x1A ends the line without being consumed, and the data counts as
// ended from there on. The file is read in big blocks; each line is handed
// out as two views into the block, the bytes as read and their upper-cased
// copy (UTF-8, at the same offsets), so reading a line allocates nothing.
// The views stay valid until the next call of Next().
//
// In snapshot mode the reader applies the registry editor's end-of-file
// recovery: a 0x1A byte that is not the last byte of the file skips the
// kRecoverySkip bytes beginning with it and throws away the tail of the line
// the skip lands in, then reading goes on. RecoveryTracker below follows the
// same rules for those that must know what a scan never sees.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reged/RegedHost.h"

namespace vsk::reged {

class LineReader {
 public:
  enum class Mode {
    Text,      // 0x1A ends the readable content; an empty file has no lines
    Snapshot,  // end-of-file recovery; an empty file yields one empty line
    Plain,     // 0x1A is an ordinary byte; an empty file has no lines
  };
  static constexpr std::size_t kBlockSize = 1 << 20;
  // How far the recovery from a stray 0x1A skips, from the 0x1A on.
  static constexpr std::uint64_t kRecoverySkip = 100;

  LineReader(InputFile& file, Mode mode, std::size_t blockSize = kBlockSize);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next line; false when there is none left.
  bool Next();

  std::string_view Raw() const { return {raw_.data() + lineStart_, lineEnd_ - lineStart_}; }
  std::string_view Upper() const { return {upper_.data() + lineStart_, lineEnd_ - lineStart_}; }
  // The file offset of the current line's first byte.
  std::uint64_t Offset() const { return fileOffset_ + lineStart_; }

  // True when the end-of-file recovery skipped ahead just before this line.
  bool Skipped() const { return skipped_; }
  // True when the data has ended behind the current line: the next Next()
  // either ends the scan or recovers from a stray 0x1A.
  bool AtEnd() const { return finished_ || DataEnded(); }

  // Moves ahead over whole lines that hold no needle, up to the start of the
  // line with the next hit or the end of the block. The line after the skip
  // is read by the next Next(). Afterwards SkippedKeyLine() gives the
  // upper-cased copy of the last key line among the skipped lines (empty when
  // there was none) and SkippedContinues() tells whether the last skipped line
  // ended in a backslash. False when nothing was skipped. Only for scans that
  // look at key lines and matching lines alone; the needle must not hold a
  // carriage return or line feed.
  bool SkipToMatch();
  std::string_view SkippedKeyLine() const { return skippedKey_; }
  bool SkippedContinues() const { return skippedContinues_; }

  // Moves ahead over whole key sections (lines up to and including an empty
  // line) that hold no needle, up to the start of the section with the next
  // hit or of the last section begun in the block. Only at the start of a
  // section; the needle must not hold a carriage return or line feed. False
  // when nothing was skipped.
  bool SkipToSection();

  // A second upper-cased text looked for in every byte read (for instance
  // to learn whether a second pass is needed); it must not hold a carriage
  // return or line feed. Watched() tells whether it has been seen.
  void SetWatch(std::string_view upperText);
  bool Watched() const { return watched_; }

  // The upper-cased search string that Matches() looks for.
  void SetNeedle(std::string_view upperNeedle);
  // True when the upper-cased copy of the current line contains the needle.
  bool Matches();

 private:
  void ReadLine();
  bool DataEnded() const { return pos_ == ctrlZ_ || (pos_ == end_ && eof_); }
  // Moves the bytes from keep on to the front and reads more behind them;
  // returns how far the kept bytes moved.
  std::size_t Refill(std::size_t keep);
  void Restart(std::uint64_t offset);
  std::size_t Find(std::size_t from) const;
  // Where the next hit lies, from pos_ on, or npos.
  std::size_t NextHit();
  // Where a skip may go up to: the next hit in the block, or else the block's
  // last byte before a 0x1A or its end; npos when no skip can be made.
  std::size_t SkipTarget();

  InputFile& file_;
  Mode mode_;
  std::vector<char> raw_;
  std::vector<char> upper_;
  std::uint64_t fileOffset_ = 0;  // file offset of raw_[0]
  std::size_t pos_ = 0;           // next unread byte
  std::size_t end_ = 0;           // bytes held
  std::size_t unfolded_ = 0;      // bytes at the end of a character not yet whole
  std::size_t ctrlZ_;             // first 0x1A at or after pos_, or npos
  bool eof_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool skipped_ = false;
  std::size_t lineStart_ = 0;
  std::size_t lineEnd_ = 0;

  std::string_view skippedKey_;
  bool skippedContinues_ = false;

  std::string watch_;
  bool watched_ = false;

  std::string needle_;
  bool matchValid_ = false;
  std::size_t matchPos_ = 0;  // first hit at or after a line start, or npos
};

// Which bytes of a snapshot a LineReader in snapshot mode hands out as lines,
// told line by line from the lines a reader in plain mode splits the same
// data into (there a 0x1A is an ordinary byte, so every line is seen): the
// notes learn from it which key lines and sections a scan never reads.
class RecoveryTracker {
 public:
  // A line as the snapshot reader hands it out: where it begins, how long.
  struct Piece {
    std::uint64_t offset;
    std::size_t size;
    bool operator==(const Piece&) const = default;
  };
  // size is the data's length; 0 when it is not known yet (a snapshot being
  // written, which ends in a line end: its last byte is never a 0x1A).
  explicit RecoveryTracker(std::uint64_t size = 0) : size_(size) {}

  // The next plain line, without its line end, and the pieces of it the
  // snapshot reader hands out, in order: the whole line, the part before a
  // 0x1A, or nothing (the line lies in a skip); an empty piece where a
  // discarded tail ends at a further 0x1A.
  const std::vector<Piece>& Line(std::uint64_t offset, std::string_view line);
  // After the last line: the empty line a reader hands out at the end when
  // its last skip ran into the end of the data, if it did.
  std::vector<Piece> Finish() const;
  // How many skips the reader has made so far, each with the line it hands
  // out first after it (LineReader::Skipped()).
  std::size_t Recoveries() const { return recoveries_; }

 private:
  // A 0x1A at offset at: the reader skips ahead, or ends at the last byte.
  void Recover(std::uint64_t at);

  std::uint64_t size_;
  enum class State { Reading, Skipping, Ended } state_ = State::Reading;
  // Reading: the line is handed out without looking at its first byte first
  // (the first line, and the one behind a discarded tail).
  bool fresh_ = true;
  std::uint64_t skipTo_ = 0;  // Skipping: where the skip lands
  std::size_t recoveries_ = 0;
  std::vector<Piece> pieces_;
};

}  // namespace vsk::reged
