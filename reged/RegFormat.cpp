/*
 * Turns lines of REG text into values and values back into lines, and compares and checks key
 * paths. ValueNameEnd finds the "=" of a value line, and SplitValueLine, ValueForm::First and
 * StringTypeListOf go on from there. ByteList decides whether a hex list is well formed;
 * AppendHexBytes decodes it only after that. ImportedValue leads from lines to the registry's
 * bytes and ExactValueLines back, laid out by HexValueLines. The bytes of string types are UTF-8
 * in the lines and UTF-16LE in ValueBytes, so both directions must convert alike.
 */
#include "reged/RegFormat.h"

#include "reged/Unicode.h"
#include "reged/Text.h"

namespace vsk::reged {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A list of hexadecimal bytes as the registry editor writes it ("01,ff,\"
// with the backslash when the list goes on); sets continues.
bool ByteList(std::string_view text, bool& continues) {
  // Cleared first, so that a refused line never reports that the list goes on.
  continues = false;
  std::size_t i = 0;
  const auto blanks = [&] {
    while (i < text.size() && text[i] == ' ') ++i;
  };
  blanks();
  while (i < text.size()) {
    // In "01,ff,\" the backslash is met here, after the second comma. Anywhere but at the very end
    // it is no digit and fails the test below.
    if (text[i] == '\\' && i + 1 == text.size()) {
      continues = true;
      return true;
    }
    if (i + 1 >= text.size() || !IsHexDigit(text[i]) || !IsHexDigit(text[i + 1])) return false;
    i += 2;
    blanks();
    if (i == text.size()) return true;
    // After a pair only a comma or the final backslash may stand; the backslash is left in place
    // for the head of the loop, which sets continues.
    if (text[i] == ',') {
      ++i;
      blanks();
    } else if (!(text[i] == '\\' && i + 1 == text.size())) {
      return false;
    }
  }
  // Reached with an empty list or one that ends in a comma: both are accepted, so "hex:" alone is
  // a value without bytes.
  return true;
}

}  // namespace

std::string RegistryFold(std::string_view name) { return Upper(name); }

bool SameRegistryName(std::string_view a, std::string_view b) { return a.size() == b.size() && Upper(a) == Upper(b); }

std::size_t ValueNameEnd(std::string_view line) {
  std::size_t end = std::string_view::npos;
  if (!line.empty() && line[0] == '@') {
    end = 1;
  } else if (!line.empty() && line[0] == '"') {
    // An escaped character is stepped over, so a quote inside the name does not end it: in "a\"b"=
    // the quote at 3 is skipped, the one at 5 closes, and 6 is returned.
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
      } else if (line[i] == '"') {
        end = i + 1;
        break;
      }
    }
  }
  if (end == std::string_view::npos || end >= line.size() || line[end] != '=') return std::string_view::npos;
  return end;
}

std::string_view KeyPath(std::string_view keyLine) {
  std::string_view path = keyLine.substr(keyLine.empty() ? 0 : 1);
  // The last "]" counts, as a key name may hold one itself. The result is a view into the line and
  // lives no longer than it.
  const std::size_t close = path.rfind(']');
  return close == std::string_view::npos ? path : path.substr(0, close);
}

bool IsAtOrBelow(std::string_view path, std::string_view root) {
  // The character behind the root must be a backslash, or A\BC would pass as lying below A\B. The
  // comparison is bytewise, hence the need for folded paths.
  return path.size() >= root.size() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '\\');
}

bool IsBelow(std::string_view path, std::string_view root) {
  return path.size() > root.size() && IsAtOrBelow(path, root);
}

bool IsWellFormedKeyLine(std::string_view line) {
  if (line.size() < 2 || line.back() != ']' || !BeginsWithRootKey(line)) return false;
  const std::string_view path = line.substr(1, line.size() - 2);
  // Names are never empty: no doubled backslash, none at either end.
  return path.find("\\\\") == std::string_view::npos && path.back() != '\\';
}

bool ValueForm::First(std::string_view line) {
  // Strings, dwords and refused lines return without reaching ByteList, so the answer left by the
  // previous value has to go here.
  continues_ = false;
  const std::size_t eq = ValueNameEnd(line);
  if (eq == std::string_view::npos) return false;
  const std::string_view data = line.substr(eq + 1);
  if (data.starts_with('"')) {
    for (std::size_t i = 1; i < data.size(); ++i) {
      if (data[i] == '\\') {
        ++i;
      } else if (data[i] == '"') {
        // The first unescaped quote must be the last character; anything behind it, even a blank,
        // refuses the line.
        return i + 1 == data.size();
      }
    }
    return false;
  }
  if (data.starts_with("dword:")) {
    const std::string_view digits = data.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    for (const char c : digits)
      if (!IsHexDigit(c)) return false;
    return true;
  }
  std::size_t list = std::string_view::npos;
  if (data.starts_with("hex:")) {
    list = 4;
  } else if (data.starts_with("hex(")) {
    const std::size_t close = data.find("):", 4);
    if (close == std::string_view::npos || close == 4) return false;
    for (std::size_t i = 4; i < close; ++i)
      if (!IsHexDigit(data[i])) return false;
    list = close + 2;
  }
  return list != std::string_view::npos && ByteList(data.substr(list), continues_);
}

// Checks the line alone, not whether one was due: the caller has to ask Continues() before.
bool ValueForm::Continuation(std::string_view line) { return ByteList(line, continues_); }

std::string EscapeRegString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      // A raw line break would split the value line, so breaks become letters above, while
      // backslash and quote keep their character behind an added backslash.
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
  }
  return out;
}

std::string UnescapeRegString(std::string_view escaped) {
  std::string out;
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    char c = escaped[i];
    // Both characters are consumed together, so in \\n the second backslash is text and the n
    // stays an n. A lone backslash at the end is kept.
    if (c == '\\' && i + 1 < escaped.size()) {
      c = escaped[++i];
      if (c == 'n') c = '\n';
      if (c == 'r') c = '\r';
    }
    out += c;
  }
  return out;
}

bool SplitValueLine(std::string_view line, ValueLineParts& parts) {
  const std::size_t eq = ValueNameEnd(line);
  if (eq == std::string_view::npos) return false;
  // For "ab"="c" this gives name 1 to 3, equals 4 and data 6 to 7. For "@" begin and end are both
  // 1, an empty name. The fields are filled before the data is checked, so they count only when
  // true is returned.
  parts.nameBegin = 1;
  parts.nameEnd = line[0] == '@' ? 1 : eq - 1;
  parts.equals = eq;
  parts.stringData = eq + 1 < line.size() && line[eq + 1] == '"';
  if (!parts.stringData) {
    parts.dataBegin = eq + 1;
    parts.dataEnd = line.size();
    return true;
  }
  for (std::size_t i = eq + 2; i < line.size(); ++i) {
    if (line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      if (i + 1 != line.size()) return false;
      parts.dataBegin = eq + 2;
      parts.dataEnd = i;
      return true;
    }
  }
  return false;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends the bytes of one line's byte list ("01,ff,\" with the backslash
// when the list goes on); false on anything else.
bool AppendHexBytes(std::string_view text, std::string& bytes, bool& continues) {
  if (!ByteList(text, continues)) return false;
  // ByteList has proved the syntax, so whatever is no digit pair here is a comma, a blank or the
  // final backslash and is passed one character at a time. Pairs cannot be read out of step, as a
  // separator stands between them.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const int hi = HexValue(text[i]);
    const int lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) continue;
    bytes += static_cast<char>(hi * 16 + lo);
    ++i;
  }
  return true;
}

bool IsStringType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

// Text as the registry stores it: UTF-16LE.
std::string WideBytesOf(std::string_view utf8) { return BytesOfUtf16(Utf16FromUtf8(utf8)); }

// Looks at the last two bytes only, which form one UTF-16 unit just when the length is even;
// ExactValueLines tests that first.
bool EndsWithNulUnit(std::string_view wide) {
  return wide.size() >= 2 && wide[wide.size() - 1] == '\0' && wide[wide.size() - 2] == '\0';
}

}  // namespace

std::optional<ValueBytes> ImportedValue(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return std::nullopt;
  ValueLineParts parts;
  const std::string_view first = lines[0];
  if (!SplitValueLine(first, parts)) return std::nullopt;
  const std::string_view data = first.substr(parts.dataBegin, parts.dataEnd - parts.dataBegin);
  ValueBytes value;
  if (parts.stringData) {
    if (lines.size() != 1) return std::nullopt;
    // "\0" makes the registry editor refuse the line.
    for (std::size_t i = 0; i + 1 < data.size(); ++i) {
      if (data[i] != '\\') continue;
      if (data[i + 1] == '0') return std::nullopt;
      // Skips the escaped character, so \\0 is a backslash followed by a zero and passes.
      ++i;
    }
    value.type = kRegSz;
    value.data = WideBytesOf(UnescapeRegString(data));
    value.data.append(2, '\0');
    return value;
  }
  if (data.starts_with("dword:")) {
    ValueForm form;
    // First() vouches for one to eight hex digits, so below HexValue never yields -1 and the
    // number fits 32 bits.
    if (lines.size() != 1 || !form.First(first)) return std::nullopt;
    std::uint32_t number = 0;
    for (const char c : data.substr(6)) number = number * 16 + static_cast<std::uint32_t>(HexValue(c));
    value.type = kRegDword;
    // Lowest byte first: dword:0000001f becomes 1f 00 00 00.
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((number >> (8 * i)) & 0xFF);
    return value;
  }
  std::size_t list = 0;
  if (data.starts_with("hex:")) {
    value.type = kRegBinary;
    list = 4;
  } else if (data.starts_with("hex(")) {
    const std::size_t close = data.find("):", 4);
    // The digits begin at 4, so a close of at most 12 allows eight of them, as many as a 32-bit
    // type holds.
    if (close == std::string_view::npos || close == 4 || close > 12) return std::nullopt;
    std::uint32_t type = 0;
    for (std::size_t i = 4; i < close; ++i) {
      const int digit = HexValue(data[i]);
      if (digit < 0) return std::nullopt;
      type = type * 16 + static_cast<std::uint32_t>(digit);
    }
    value.type = type;
    list = close + 2;
  } else {
    return std::nullopt;
  }
  bool continues = false;
  std::string bytes;
  if (!AppendHexBytes(data.substr(list), bytes, continues)) return std::nullopt;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Each further line must have been announced by a backslash, and the last must announce none:
    // a surplus line fails here, a lacking one below.
    if (!continues || !AppendHexBytes(lines[i], bytes, continues)) return std::nullopt;
  }
  if (continues) return std::nullopt;
  if (IsStringType(value.type)) {
    value.data = WideBytesOf(bytes);
    // hex(1):61 becomes 61 00 and then 00 00. An empty list stays empty, which ExactValueLines
    // relies on when it lets empty data through.
    if (!value.data.empty() && !EndsWithNulUnit(value.data)) value.data.append(2, '\0');
  } else {
    value.data = std::move(bytes);
  }
  return value;
}

std::optional<StringTypeList> StringTypeListOf(const std::vector<std::string_view>& lines) {
  if (lines.empty()) return std::nullopt;
  const std::string_view first = lines[0];
  const std::size_t eq = ValueNameEnd(first);
  if (eq == std::string_view::npos) return std::nullopt;
  const std::string_view data = first.substr(eq + 1);
  if (!data.starts_with("hex(1):") && !data.starts_with("hex(2):") && !data.starts_with("hex(7):")) return std::nullopt;
  StringTypeList list;
  // The "=" and the seven characters of the tag make eight: for "a"=hex(2):61 the "=" is at 3 and
  // the head is the first 11 characters. Unlike ImportedValue, this adds no terminating NUL to the
  // bytes.
  list.head.assign(first.substr(0, eq + 8));
  bool continues = false;
  if (!AppendHexBytes(data.substr(7), list.bytes, continues)) return std::nullopt;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (!continues || !AppendHexBytes(lines[i], list.bytes, continues)) return std::nullopt;
  if (continues) return std::nullopt;
  return list;
}

std::vector<std::string> HexValueLines(std::string_view head, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::vector<std::string> lines;
  std::string line(head);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Room is kept for two digits and a comma, even if no comma follows. A continuation line holds
    // 25 bytes: 2 + 25 * 3 = 77, then the backslash. A very long head is broken before its first
    // byte.
    if (line.size() + 3 > 77) {
      line += '\\';
      lines.push_back(std::move(line));
      line.assign("  ");
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    line += kDigits[b >> 4];
    line += kDigits[b & 15];
    if (i + 1 < bytes.size()) line += ',';
  }
  // Without bytes the head alone is the one line returned.
  lines.push_back(std::move(line));
  return lines;
}

std::optional<std::vector<std::string>> ExactValueLines(std::string_view rawName, const ValueBytes& value) {
  std::string bytes;
  if (IsStringType(value.type)) {
    const std::string& wide = value.data;
    // ImportedValue would add a missing NUL and so change the data; such bytes have no exact
    // lines.
    if (wide.size() % 2 != 0 || (!wide.empty() && !EndsWithNulUnit(wide))) return std::nullopt;
    bool exact = true;
    bytes = Utf8FromUtf16(Utf16OfBytes(wide), &exact);
    if (!exact) return std::nullopt;
  } else {
    bytes = value.data;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string head(rawName);
  head += '=';
  if (value.type == kRegBinary) {
    head += "hex:";
  } else {
    head += "hex(";
    std::string digits;
    // Digits are taken from the low end and put in front; the test for empty digits lets type 0
    // yield "0".
    for (std::uint32_t t = value.type; digits.empty() || t != 0; t >>= 4) digits.insert(digits.begin(), kDigits[t & 15]);
    head += digits + "):";
  }
  // A dword also leaves as hex(4): with its raw bytes, which ImportedValue reads back to the same
  // type and data.
  return HexValueLines(head, bytes);
}

}  // namespace vsk::reged
