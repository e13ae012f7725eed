/*
 * Converts text between UTF-8 and Windows-1252 and compares single-byte text with letter case
 * ignored. Ansi() takes one sequence at a time through Decode() and ToCp1252(), Utf8FromAnsi()
 * goes back through AnsiCodePoint() and AppendUtf8(), and both directions read the one table, so
 * they agree on 0x80..0x9F. The comparisons fold both sides to capitals byte by byte, either over
 * the whole code page or over a..z alone. Nothing here keeps state between calls.
 */
#include "browser/registry/AnsiText.h"

#include <algorithm>
#include <cstdint>

namespace vsk {
namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves a hole.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char ToCp1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return static_cast<char>(cp);
  // The holes of the code page stand for the C1 control of their number,
  // both ways; the other C1 controls have no byte.
  if (cp < 0xA0 && kCp1252High[cp - 0x80] == 0) return static_cast<char>(cp);
  // A hole's 0 can't match here, since code point 0 has already returned. U+20AC matches at index
  // 0 and gives 0x80; U+0080 matches nothing, because its slot holds the euro sign, and ends as
  // '?'.
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return static_cast<char>(0x80 + i);
  return '?';
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 if invalid.
std::size_t Decode(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form must reach. E2
  // 82 AC gives 2, then 0x82, then 0x20AC, and passes. cp may hold a partial value after a
  // failure, so the caller tests the length first.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Covers code points below 0x10000 only; the largest that AnsiCodePoint() gives is U+2122, so no
// four-byte form is needed.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = Decode(utf8, i, cp);
    if (len == 0) {
      // One byte is kept and the next is tried as a fresh start, so a stray lead byte doesn't
      // swallow the valid text after it.
      out += utf8[i++];
    } else {
      out += ToCp1252(cp);
      i += len;
    }
  }
  return out;
}

std::string Utf8FromAnsi(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size() * 2);
  for (char c : ansi) AppendUtf8(out, AnsiCodePoint(static_cast<unsigned char>(c)));
  return out;
}

char32_t AnsiCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80] != 0) return kCp1252High[byte - 0x80];
  return byte;
}

unsigned char UpperAnsi(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 0x20);
  // The accented small letters sit 32 above their capitals, except the
  // division sign; the capitals of s, oe and z with caron and of y with
  // diaeresis live in 0x80..0x9F.
  if (byte >= 0xE0 && byte <= 0xFE && byte != 0xF7) return static_cast<unsigned char>(byte - 0x20);
  // 0xFF can't follow the rule above: 32 less is 0xDF, the sharp s, so its capital is named here.
  switch (byte) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return byte;
  }
}

unsigned char LowerAnsi(unsigned char byte) {
  if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 0x20);
  // 0xD7 is the multiplication sign, not a letter, and the range stops at 0xDE because adding 32
  // to the sharp s, 0xDF, would give 0xFF.
  if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 0x20);
  switch (byte) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return byte;
  }
}

bool SameAnsiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAnsi(static_cast<unsigned char>(a[i])) != UpperAnsi(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool ContainsAnsiText(std::string_view text, std::string_view part) {
  // std::search finds an empty part at the very beginning, so that case has to be settled before
  // the call.
  if (part.empty() || part.size() > text.size()) return false;
  const auto same = [](char a, char b) {
    return UpperAnsi(static_cast<unsigned char>(a)) == UpperAnsi(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

namespace {
char UpperAsciiChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAsciiChar(c);
  return out;
}

bool SameAsciiText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAsciiChar(a[i]) != UpperAsciiChar(b[i])) return false;
  return true;
}

}  // namespace vsk
