#pragma once
// The editor holds every text as single-byte Windows-1252, the ANSI code page
// of a German Windows (and of Wine), as the dialog's edit fields and the REG
// files carry it. Our own literals are UTF-8 sources; these helpers turn them
// (and the UTF-16 of a Unicode registry export) into that code page.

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

// UTF-8 to Windows-1252; a malformed sequence gives '?' per byte.
inline std::string Ansi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = 0;
    std::size_t len = 0;
    if (b < 0x80) {
      cp = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, len = 4;
    }
    bool ok = len != 0 && i + len <= utf8.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out += '?';
      ++i;
      continue;
    }
    out += CodePointToAnsi(cp);
    i += len;
  }
  return out;
}

}  // namespace vsk::reged
