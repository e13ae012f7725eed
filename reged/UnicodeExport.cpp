#include "reged/UnicodeExport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "reged/LineReader.h"
#include "reged/RegFormat.h"
#include "reged/RegWriter.h"
#include "reged/Text.h"
#include "reged/Unicode.h"

namespace vsk::reged {
namespace {

// Presents an export as UTF-8 text, so the ordinary line reader can split
// it: the Unicode form decoded from UTF-16LE, the REGEDIT4 form from the
// code page. Line ends keep their bytes.
class ExportAsUtf8 final : public InputFile {
 public:
  ExportAsUtf8(InputFile& source, bool unicode) : source_(source), unicode_(unicode), block_(256 * 1024) {}

  std::size_t Read(void* buffer, std::size_t size) override {
    while (done_ == decoded_.size()) {
      decoded_.clear();
      done_ = 0;
      const std::size_t got = source_.Read(block_.data(), block_.size());
      if (got == 0) {
        // A high surrogate at the very end stands alone.
        if (highSurrogate_) {
          highSurrogate_ = false;
          Put(0xFFFD, true);
        }
        if (decoded_.empty()) return 0;
        break;
      }
      unicode_ ? DecodeUtf16(got) : DecodeAnsi(got);
    }
    const std::size_t n = std::min(size, decoded_.size() - done_);
    std::memcpy(buffer, decoded_.data() + done_, n);
    done_ += n;
    return n;
  }
  bool Seek(std::uint64_t) override { return false; }
  std::uint64_t Size() override { return 0; }

  // Takes the offsets (in the decoded text) of lone surrogates, which no
  // UTF-8 text holds and which became U+FFFD, up to end; true when one lay
  // at or after from.
  bool LostBetween(std::uint64_t from, std::uint64_t end) {
    bool lost = false;
    while (!lost_.empty() && lost_.front() < end) {
      lost = lost || lost_.front() >= from;
      lost_.pop_front();
    }
    return lost;
  }

 private:
  void Put(std::uint32_t cp, bool lost) {
    if (lost) lost_.push_back(decodedTotal_);
    const std::size_t before = decoded_.size();
    AppendCodePoint(decoded_, cp);
    decodedTotal_ += decoded_.size() - before;
  }

  void DecodeAnsi(std::size_t got) {
    for (std::size_t i = 0; i < got; ++i) {
      const auto b = static_cast<unsigned char>(block_[i]);
      if (b < 0x80) {
        decoded_ += static_cast<char>(b);
        ++decodedTotal_;
      } else {
        Put(CodePointOfAnsi(b), false);
      }
    }
  }

  void DecodeUtf16(std::size_t got) {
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
      const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      if (highSurrogate_) {
        highSurrogate_ = false;
        if (low) {
          Put(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), false);
          continue;
        }
        Put(0xFFFD, true);
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        highSurrogate_ = true;
        high_ = unit;
        continue;
      }
      if (low) {
        Put(0xFFFD, true);
        continue;
      }
      if (unit < 0x80) {
        decoded_ += static_cast<char>(unit);
        ++decodedTotal_;
      } else {
        Put(unit, false);
      }
    }
  }

  InputFile& source_;
  bool unicode_;
  std::vector<char> block_;
  std::string decoded_;
  std::size_t done_ = 0;
  std::uint64_t decodedTotal_ = 0;
  std::deque<std::uint64_t> lost_;
  std::uint32_t low_ = 0;
  bool haveLow_ = false;
  bool first_ = true;
  bool highSurrogate_ = false;
  std::uint32_t high_ = 0;
};

// A string type's byte list as the export holds it (UTF-16, or bytes of the
// code page) as UTF-8 text; nothing when it is no text.
std::optional<std::string> ListText(std::string_view bytes, bool unicode) {
  if (!unicode) return Utf8FromAnsi(bytes);
  if (bytes.size() % 2 != 0) return std::nullopt;
  bool exact = true;
  std::string text = Utf8FromUtf16(Utf16OfBytes(bytes), &exact);
  if (!exact) return std::nullopt;
  return text;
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

bool ConvertExport(InputFile& export_, OutputFile& held, SnapshotNotes* notes) {
  if (!export_.Seek(0)) return false;
  const bool unicode = IsUnicodeExport(export_);
  if (!export_.Seek(0)) return false;
  ExportAsUtf8 text(export_, unicode);
  LineReader reader(text, LineReader::Mode::Plain);
  struct Borrowed final : OutputFile {
    explicit Borrowed(OutputFile& f) : file(f) {}
    bool Write(const void* data, std::size_t size) override { return file.Write(data, size); }
    bool Close() override { return true; }
    OutputFile& file;
  };
  RegWriter out(std::make_unique<Borrowed>(held));
  SnapshotNotes ignored;
  NotesBuilder builder(notes ? *notes : ignored);
  std::uint64_t offset = 0;  // in the written file
  const auto emit = [&](std::string_view line) {
    builder.Line(offset, line);
    out.Line(line);
    offset += line.size() + 2;
  };

  bool first = true;
  std::vector<std::string> lines;  // of the string list being gathered, as read
  bool lostInValue = false;
  const auto finishValue = [&]() {
    std::vector<std::string_view> views(lines.begin(), lines.end());
    std::optional<StringTypeList> list = StringTypeListOf(views);
    std::optional<std::string> converted = list ? ListText(list->bytes, unicode) : std::nullopt;
    if (converted) {
      // The head is text and already UTF-8; the bytes are laid out anew.
      for (const std::string& l : HexValueLines(list->head, *converted)) emit(l);
    } else {
      // Kept as read: its bytes are no text the registry editor reads back.
      for (const std::string& l : lines) emit(l);
    }
    if (!converted || lostInValue) builder.Unholdable(Unfaithful::LostCharacters);
    lines.clear();
    lostInValue = false;
  };

  // A key line is held back until the next line shows whether its name
  // went on: the export writes a line feed or a carriage return in a key
  // name raw, and nothing else raw (value names and strings escape them).
  // The name went on when its line ended in a carriage return alone, when
  // it lacks its closing bracket, or when the line behind it is neither
  // empty nor a value line. The pieces are joined with U+FFFD for each line
  // break, so the section is one key line that names no key of its own.
  std::string header;
  bool headerBroken = false, headerLost = false;
  const auto flushHeader = [&]() {
    if (header.empty()) return;
    for (std::size_t lf = header.find('\n'); lf != std::string::npos; lf = header.find('\n', lf)) {
      header.replace(lf, 1, "\uFFFD");
      headerBroken = true;
    }
    emit(header);
    if (headerLost) builder.Unholdable(Unfaithful::LostCharacters);
    if (headerBroken) builder.Unholdable(Unfaithful::LineBreak);
    header.clear();
    headerBroken = headerLost = false;
  };
  // A name that never closes ends the joining here: such a line is noted
  // all the same, as broken.
  constexpr std::size_t kLongestHeader = 1 << 20;

  std::uint64_t lineEnd = 0;  // in the decoded text, of the line before
  while (reader.Next()) {
    const std::string_view line = reader.Raw();
    const bool lost = text.LostBetween(reader.Offset(), reader.Offset() + line.size());
    const bool loneCr = reader.Offset() == lineEnd + 1;
    lineEnd = reader.Offset() + line.size();
    if (first) {
      first = false;
      emit(line == "Windows Registry Editor Version 5.00" ? std::string_view("REGEDIT4") : line);
      continue;
    }
    if (!header.empty()) {
      const bool open = header.back() != ']' && header.size() < kLongestHeader;
      if (loneCr || open || (!line.empty() && ValueNameEnd(line) == std::string_view::npos)) {
        header += loneCr ? "\uFFFD" : "\uFFFD\uFFFD";
        header += line;
        headerBroken = true;
        headerLost = headerLost || lost;
        continue;
      }
      flushHeader();
    }
    if (!lines.empty()) {
      lines.emplace_back(line);
      lostInValue = lostInValue || lost;
      if (!EndsWithBackslash(line)) finishValue();
      continue;
    }
    const std::size_t eq = ValueNameEnd(line);
    const std::string_view rest = eq == std::string_view::npos ? std::string_view() : line.substr(eq);
    if (rest.starts_with("=hex(1):") || rest.starts_with("=hex(2):") || rest.starts_with("=hex(7):")) {
      lines.emplace_back(line);
      lostInValue = lost;
      if (!EndsWithBackslash(line)) finishValue();
      continue;
    }
    if (line.size() >= 3 && IsKeyLine(Upper(line.substr(0, 3)))) {
      header.assign(line);
      headerLost = lost;
      continue;
    }
    emit(line);
    if (lost) builder.Unholdable(Unfaithful::LostCharacters);
  }
  flushHeader();
  if (!lines.empty()) finishValue();
  return out.Close();
}

}  // namespace vsk::reged
