#include "reged/UnicodeExport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "reged/AnsiText.h"
#include "reged/LineReader.h"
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

 private:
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
      if (highSurrogate_ && !low) decoded_ += '?';
      if (high) {
        highSurrogate_ = true;
        continue;
      }
      highSurrogate_ = false;
      decoded_ += low ? '?' : CodePointToAnsi(unit);
    }
  }

  InputFile& source_;
  std::vector<char> block_;
  std::string decoded_;
  std::size_t done_ = 0;
  std::uint32_t low_ = 0;
  bool haveLow_ = false;
  bool first_ = true;
  bool highSurrogate_ = false;
};

// Length of the value name at the start of a value line ("name" with its
// escapes, or @ for the default value), or 0 when the line holds none.
std::size_t ValueNameLength(std::string_view line) {
  if (!line.empty() && line[0] == '@') return 1;
  if (line.empty() || line[0] != '"') return 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      return i + 1;
    }
  }
  return 0;
}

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

// The registry editor's layout of a byte list: lines of at most 77
// characters before the backslash, continuation lines indented by two blanks.
void WriteHexValue(std::string_view head, const std::string& ansiBytes, RegWriter& out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string line(head);
  for (std::size_t i = 0; i < ansiBytes.size(); ++i) {
    if (line.size() + 3 > 77) {
      line += '\\';
      out.Line(line);
      line.assign("  ");
    }
    const auto b = static_cast<unsigned char>(ansiBytes[i]);
    line += kDigits[b >> 4];
    line += kDigits[b & 15];
    if (i + 1 < ansiBytes.size()) line += ',';
  }
  out.Line(line);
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

bool ConvertUnicodeExport(InputFile& unicode, OutputFile& ansi) {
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

  bool first = true;
  std::string head;                // "name"=hex(2): of the value being gathered
  std::vector<std::string> lines;  // its lines as read, kept if it cannot be re-encoded
  std::vector<unsigned char> bytes;
  bool gathering = false;
  bool parsed = true;

  auto finishValue = [&]() {
    gathering = false;
    std::string converted;
    if (parsed && bytes.size() % 2 == 0) {
      for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const std::uint32_t unit = bytes[i] | (static_cast<std::uint32_t>(bytes[i + 1]) << 8);
        // Surrogate halves carry no ANSI character of their own.
        if (unit >= 0xDC00 && unit <= 0xDFFF) continue;
        converted += (unit >= 0xD800 && unit <= 0xDBFF) ? '?' : CodePointToAnsi(unit);
      }
      WriteHexValue(head, converted, out);
    } else {
      for (const std::string& l : lines) out.Line(l);
    }
    lines.clear();
    bytes.clear();
  };

  while (reader.Next()) {
    const std::string_view line = reader.Raw();
    if (first) {
      first = false;
      out.Line(line == "Windows Registry Editor Version 5.00" ? std::string_view("REGEDIT4") : line);
      continue;
    }
    if (gathering) {
      lines.emplace_back(line);
      parsed = parsed && ParseHexBytes(line, bytes);
      if (!EndsWithBackslash(line)) finishValue();
      continue;
    }
    const std::size_t name = ValueNameLength(line);
    const std::string_view rest = line.substr(name);
    if (name > 0 && (rest.starts_with("=hex(2):") || rest.starts_with("=hex(7):"))) {
      head.assign(line.substr(0, name + 8));
      lines.emplace_back(line);
      parsed = ParseHexBytes(line.substr(name + 8), bytes);
      gathering = true;
      if (!EndsWithBackslash(line)) finishValue();
      continue;
    }
    out.Line(line);
  }
  if (gathering) finishValue();
  return out.Close();
}

}  // namespace vsk::reged
