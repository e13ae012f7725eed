#include "reged/RegFileForm.h"

#include <vector>

#include "reged/LineReader.h"
#include "reged/RegFormat.h"
#include "reged/Text.h"
#include "reged/Unicode.h"

namespace vsk::reged {
namespace {

constexpr std::string_view kUnicodeHeader = "Windows Registry Editor Version 5.00";

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// Turns held lines into the bytes of a form, line by line; a value whose
// data is a byte list of a string type is taken whole. In the REGEDIT4
// form a character the code page lacks fails the file.
class FormWriter {
 public:
  FormWriter(RegForm form, std::string& out) : form_(form), out_(out) {}

  bool Line(std::string_view line) {
    if (first_) {
      first_ = false;
      if (form_ == RegForm::Unicode) {
        out_.append("\xFF\xFE", 2);
        return Text(kUnicodeHeader);
      }
      return Text(line);
    }
    if (!value_.empty()) {
      value_.emplace_back(line);
      return EndsWithBackslash(line) || EndValue();
    }
    const std::size_t eq = ValueNameEnd(line);
    if (eq != std::string_view::npos) {
      const std::string_view data = line.substr(eq + 1);
      if (data.starts_with("hex(1):") || data.starts_with("hex(2):") || data.starts_with("hex(7):")) {
        value_.emplace_back(line);
        return EndsWithBackslash(line) || EndValue();
      }
    }
    return Text(line);
  }

  bool Finish() { return value_.empty() || EndValue(); }

 private:
  bool EndValue() {
    std::vector<std::string_view> views(value_.begin(), value_.end());
    const std::optional<StringTypeList> list = StringTypeListOf(views);
    bool ok = true;
    if (!list || (form_ == RegForm::Regedit4 && IsAscii(list->bytes))) {
      // Not a list of text, or one whose bytes stay what they are.
      for (const std::string& line : value_) ok = ok && Text(line);
    } else if (form_ == RegForm::Regedit4) {
      const std::optional<std::string> ansi = AnsiFromUtf8(list->bytes);
      ok = ansi.has_value();
      if (ok)
        for (const std::string& line : HexValueLines(list->head, *ansi)) ok = ok && Text(line);
    } else {
      for (const std::string& line : HexValueLines(list->head, BytesOfUtf16(Utf16FromUtf8(list->bytes))))
        ok = ok && Text(line);
    }
    value_.clear();
    return ok;
  }

  bool Text(std::string_view line) {
    if (form_ == RegForm::Unicode) {
      out_ += BytesOfUtf16(Utf16FromUtf8(line));
      out_.append("\r\0\n\0", 4);
      return true;
    }
    if (IsAscii(line)) {
      out_.append(line);
    } else {
      const std::optional<std::string> ansi = AnsiFromUtf8(line);
      if (!ansi) return false;
      out_ += *ansi;
    }
    out_.append("\r\n", 2);
    return true;
  }

  RegForm form_;
  std::string& out_;
  bool first_ = true;
  std::vector<std::string> value_;
};

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t cr = text.find('\r', from);
    if (cr == std::string_view::npos) cr = text.size();
    lines.push_back(text.substr(from, cr - from));
    from = cr + 1;
    if (from < text.size() && text[from] == '\n') ++from;
  }
  return lines;
}

// Writes one form of the held file; false when it does not fit the form
// (fits stays true) or when reading or writing failed (fits turns false
// too, as nothing better can be done).
bool WriteForm(Host& host, const std::string& from, const std::string& to, RegForm form, bool& fits) {
  fits = true;
  std::unique_ptr<InputFile> in = host.OpenRead(from);
  std::unique_ptr<OutputFile> out = host.Create(to);
  if (!in || !out) {
    if (out) out->Close();
    fits = false;
    return false;
  }
  const std::uint64_t size = in->Size();
  std::string buffer;
  FormWriter writer(form, buffer);
  LineReader reader(*in, LineReader::Mode::Plain, 256 * 1024);
  bool ok = true;
  std::uint64_t read = 0;
  while (ok && reader.Next()) {
    read = reader.Offset() + reader.Raw().size();
    if (!writer.Line(reader.Raw())) {
      out->Close();
      return false;
    }
    if (buffer.size() >= 256 * 1024) {
      ok = out->Write(buffer.data(), buffer.size());
      buffer.clear();
    }
  }
  if (!writer.Finish()) {
    out->Close();
    return false;
  }
  ok = ok && (buffer.empty() || out->Write(buffer.data(), buffer.size()));
  ok = out->Close() && ok;
  // Every line of the held file ends in CR LF: a read that stopped early
  // leaves fewer bytes behind the last line than the file holds.
  ok = ok && read + 2 == size;
  if (!ok) fits = false;
  return ok;
}

}  // namespace

bool PublishRegFile(Host& host, const std::string& from, const std::string& to, RegForm* form) {
  bool fits = true;
  if (WriteForm(host, from, to, RegForm::Regedit4, fits)) {
    if (form) *form = RegForm::Regedit4;
    return true;
  }
  if (!fits) return false;
  if (form) *form = RegForm::Unicode;
  return WriteForm(host, from, to, RegForm::Unicode, fits);
}

std::string RegFileBytes(std::string_view text, RegForm* form) {
  for (const RegForm f : {RegForm::Regedit4, RegForm::Unicode}) {
    std::string out;
    FormWriter writer(f, out);
    bool ok = true;
    for (const std::string_view line : SplitLines(text)) ok = ok && writer.Line(line);
    if (ok && writer.Finish()) {
      if (form) *form = f;
      return out;
    }
  }
  return {};
}

std::optional<std::string> HeldRegText(std::string_view file) {
  const bool unicode = file.size() >= 2 && file[0] == '\xFF' && file[1] == '\xFE';
  std::string text;
  if (unicode) {
    text = Utf8FromUtf16(Utf16OfBytes(file.substr(2)));
  } else {
    text = Utf8FromAnsi(file);
  }
  std::vector<std::string_view> lines = SplitLines(text);
  if (lines.empty() || lines[0] != (unicode ? kUnicodeHeader : std::string_view("REGEDIT4"))) return std::nullopt;
  std::string held = "REGEDIT4\r\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string_view> value{lines[i]};
    const std::size_t eq = ValueNameEnd(lines[i]);
    const std::string_view data = eq == std::string_view::npos ? std::string_view() : lines[i].substr(eq + 1);
    if (data.starts_with("hex(1):") || data.starts_with("hex(2):") || data.starts_with("hex(7):")) {
      while (EndsWithBackslash(value.back()) && i + 1 < lines.size()) value.push_back(lines[++i]);
      if (std::optional<StringTypeList> list = StringTypeListOf(value)) {
        // The bytes as the form holds them: UTF-16, or the code page's
        // (which the whole text was already read as).
        bool exact = true;
        const std::string bytes = unicode ? Utf8FromUtf16(Utf16OfBytes(list->bytes), &exact) : list->bytes;
        if (exact && (!unicode || list->bytes.size() % 2 == 0)) {
          for (const std::string& line : HexValueLines(list->head, unicode ? bytes : Utf8FromAnsi(bytes)))
            held += line + "\r\n";
          continue;
        }
      }
    }
    for (const std::string_view line : value) {
      held.append(line);
      held += "\r\n";
    }
  }
  return held;
}

}  // namespace vsk::reged
