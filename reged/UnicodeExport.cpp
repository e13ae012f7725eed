#include "reged/UnicodeExport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "reged/AnsiText.h"
#include "reged/LineReader.h"
#include "reged/RegFormat.h"
#include "reged/RegWriter.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {

// Presents a UTF-16LE file as its ANSI text, code unit by code unit, so the
// ordinary line reader can split it: line ends keep their bytes.
class Utf16AsAnsi final : public InputFile {
 public:
  explicit Utf16AsAnsi(InputFile& source) : source_(source), block_(256 * 1024) {}

  std::size_t Read(void* buffer, std::size_t size) override {
    while (done_ == decoded_.size()) {
      decoded_.clear();
      done_ = 0;
      const std::size_t got = source_.Read(block_.data(), block_.size());
      if (got == 0) return 0;
      Decode(got);
    }
    const std::size_t n = std::min(size, decoded_.size() - done_);
    std::memcpy(buffer, decoded_.data() + done_, n);
    done_ += n;
    return n;
  }
  bool Seek(std::uint64_t) override { return false; }
  std::uint64_t Size() override { return 0; }

  // Takes the offsets (in the decoded text) of characters that had no ANSI
  // character and became "?", up to end; true when one lay at or after from.
  bool LostBetween(std::uint64_t from, std::uint64_t end) {
    bool lost = false;
    while (!lost_.empty() && lost_.front() < end) {
      lost = lost || lost_.front() >= from;
      lost_.pop_front();
    }
    return lost;
  }

 private:
  void Put(char c, bool lost) {
    if (lost) lost_.push_back(decodedTotal_);
    decoded_ += c;
    ++decodedTotal_;
  }

  void Decode(std::size_t got) {
    for (std::size_t i = 0; i < got; ++i) {
      if (!haveLow_) {
        low_ = static_cast<unsigned char>(block_[i]);
        haveLow_ = true;
        continue;
      }
      haveLow_ = false;
      const std::uint32_t unit = low_ | (static_cast<std::uint32_t>(static_cast<unsigned char>(block_[i])) << 8);
      if (first_) {
        first_ = false;
        if (unit == 0xFEFF) continue;
      }
      const bool high = unit >= 0xD800 && unit <= 0xDBFF;
      const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      // A surrogate pair has no ANSI character: one '?' stands for it.
      if (highSurrogate_ && !low) Put('?', true);
      if (high) {
        highSurrogate_ = true;
        continue;
      }
      highSurrogate_ = false;
      const char c = low ? '?' : CodePointToAnsi(unit);
      Put(c, c == '?' && unit != '?');
    }
  }

  InputFile& source_;
  std::vector<char> block_;
  std::string decoded_;
  std::size_t done_ = 0;
  std::uint64_t decodedTotal_ = 0;
  std::deque<std::uint64_t> lost_;
  std::uint32_t low_ = 0;
  bool haveLow_ = false;
  bool first_ = true;
  bool highSurrogate_ = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = UpperChar(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the "xx,xx,...\" byte list of one line; false on anything else.
bool ParseHexBytes(std::string_view text, std::vector<unsigned char>& bytes) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  while (i < text.size()) {
    if (text[i] == '\\' && i + 1 == text.size()) return true;
    if (i + 1 >= text.size()) return false;
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
    i += 2;
    if (i < text.size()) {
      if (text[i] != ',') return false;
      ++i;
    }
  }
  return true;
}

}  // namespace

bool IsUnicodeExport(InputFile& file) {
  unsigned char bom[2] = {0, 0};
  std::size_t got = 0;
  while (got < 2) {
    const std::size_t n = file.Read(bom + got, 2 - got);
    if (n == 0) break;
    got += n;
  }
  return got == 2 && bom[0] == 0xFF && bom[1] == 0xFE;
}

bool ConvertUnicodeExport(InputFile& unicode, OutputFile& ansi, SnapshotNotes* notes) {
  if (!unicode.Seek(0)) return false;
  Utf16AsAnsi text(unicode);
  LineReader reader(text, LineReader::Mode::Plain);
  struct Borrowed final : OutputFile {
    explicit Borrowed(OutputFile& f) : file(f) {}
    bool Write(const void* data, std::size_t size) override { return file.Write(data, size); }
    bool Close() override { return true; }
    OutputFile& file;
  };
  RegWriter out(std::make_unique<Borrowed>(ansi));
  SnapshotNotes ignored;
  NotesBuilder builder(notes ? *notes : ignored);
  std::uint64_t offset = 0;  // in the written file
  const auto emit = [&](std::string_view line) {
    builder.Line(offset, line);
    out.Line(line);
    offset += line.size() + 2;
  };

  bool first = true;
  std::string head;                // "name"=hex(2): of the value being gathered
  std::vector<std::string> lines;  // its lines as read, kept if it cannot be re-encoded
  std::vector<unsigned char> bytes;
  bool gathering = false;
  bool parsed = true;

  auto finishValue = [&]() {
    gathering = false;
    std::string converted;
    bool lost = false;
    if (parsed && bytes.size() % 2 == 0) {
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t unit = bytes[i] | (static_cast<std::uint32_t>(bytes[i + 1]) << 8);
        // Surrogate halves carry no ANSI character of their own.
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
        const char c = (unit >= 0xD800 && unit <= 0xDBFF) ? '?' : CodePointToAnsi(unit);
        lost = lost || (c == '?' && unit != '?');
        converted += c;
      }
      for (const std::string& l : HexValueLines(head, converted)) emit(l);
    } else {
      // Kept as UTF-16 bytes, which the REGEDIT4 form reads as other text.
      lost = true;
      for (const std::string& l : lines) emit(l);
    }
    if (lost) builder.LostCharacters();
    lines.clear();
    bytes.clear();
  };

  while (reader.Next()) {
    const std::string_view line = reader.Raw();
    const bool lost = text.LostBetween(reader.Offset(), reader.Offset() + line.size());
    if (first) {
      first = false;
      emit(line == "Windows Registry Editor Version 5.00" ? std::string_view("REGEDIT4") : line);
      continue;
    }
    if (gathering) {
      lines.emplace_back(line);
      parsed = parsed && ParseHexBytes(line, bytes);
      if (!EndsWithBackslash(line)) finishValue();
      continue;
    }
    const std::size_t eq = ValueNameEnd(line);
    const std::string_view rest = eq == std::string_view::npos ? std::string_view() : line.substr(eq);
    if (rest.starts_with("=hex(2):") || rest.starts_with("=hex(7):")) {
      head.assign(line.substr(0, eq + 8));
      lines.emplace_back(line);
      parsed = ParseHexBytes(line.substr(eq + 8), bytes);
      gathering = true;
      if (lost) builder.LostCharacters();
      if (!EndsWithBackslash(line)) finishValue();
      continue;
    }
    emit(line);
    if (lost) builder.LostCharacters();
  }
  if (gathering) finishValue();
  return out.Close();
}

}  // namespace vsk::reged
