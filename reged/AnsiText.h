#pragma once
// The editor holds every text as single-byte Windows-1252, the ANSI code page
// of a German Windows (and of Wine), as the dialog's edit fields and the REG
// files carry it. Our own literals are UTF-8 sources; these helpers turn them
// (and the UTF-16 of a Unicode registry export) into that code page.
// Its twin in vskRegistryBrowser is browser/registry/AnsiText.h, whose Ansi()
// maps the same way; the two programs link nothing of each other.

#include <cstdint>
#include <string>
#include <string_view>

namespace vsk::reged {

// The Windows-1252 byte of a code point, or '?' when the code page has none
// (as WideCharToMultiByte's default character).
constexpr char CodePointToAnsi(std::uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  // 0x80..0x9F of Windows-1252 hold these characters instead of C1 controls.
  constexpr std::uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  // The five bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D are unassigned; Windows maps
  // them to the same-numbered C1 controls and back.
  if (cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D) return static_cast<char>(cp);
  return '?';
}

// The code point of a Windows-1252 byte, as MultiByteToWideChar gives it
// (the five unassigned bytes stand for the same-numbered C1 controls).
constexpr std::uint32_t AnsiToCodePoint(unsigned char b) {
  if (b < 0x80 || b >= 0xA0) return b;
  constexpr std::uint16_t kHigh[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  return kHigh[b - 0x80];
}

namespace detail {

// Decodes one UTF-8 sequence at s[i]: its length, or 0 when the bytes there
// are not one (a stray or missing continuation byte, an overlong form, a
// surrogate, a number above U+10FFFF).
constexpr std::size_t DecodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  std::uint32_t min = 0;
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
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace detail

// UTF-8 to Windows-1252. A byte that does not start a valid UTF-8 sequence
// is kept as it is, so text that is already ANSI passes unchanged: nothing
// a user typed or the registry holds is lost on the way.
inline std::string Ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    const std::size_t len = detail::DecodeUtf8(utf8, i, cp);
    if (len == 0) {
      out += utf8[i++];
    } else {
      out += CodePointToAnsi(cp);
      i += len;
    }
  }
  return out;
}

}  // namespace vsk::reged
