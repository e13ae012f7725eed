#pragma once
// Text as the browser holds it: UTF-8 inside, UTF-16 where Windows takes
// it, converted here and nowhere else (the registry layer's advapi32 seam
// and the window framework both call these).
//
// The registry's names are UTF-16 and may hold what no UTF-8 can: a
// surrogate without its partner. Such a unit is kept as the three bytes
// UTF-8 would give it were it a character, so every name goes back to the
// registry exactly as it came and never stands for another one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace vsk {

// char16_t, and wchar_t where it is 16 bits wide (Windows).
template <typename Char>
concept Utf16Unit = std::is_integral_v<Char> && sizeof(Char) == 2;

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// A UTF-8 buffer for a name of n characters as the registry counts them
// (UTF-16 units) takes at most three bytes a character: a surrogate pair is
// two characters and four bytes.
inline constexpr std::size_t kUtf8BytesPerUnit = 3;

// The code point of the sequence at text[at], and `at` moved past it. The
// three-byte form of a lone surrogate gives that unit; a byte that starts
// no sequence gives U+FFFD and is passed over alone.
inline char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  if (b0 < 0x80) {
    ++at;
    return b0;
  }
  std::size_t length;
  char32_t cp;
  char32_t least;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, cp = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, least = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    ++at;
    return kReplacementCharacter;
  }
  if (at + length > text.size()) {
    ++at;
    return kReplacementCharacter;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(at + k);
    if ((b & 0xC0) != 0x80) {
      ++at;
      return kReplacementCharacter;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF) {
    ++at;
    return kReplacementCharacter;
  }
  at += length;
  return cp;
}

// UTF-8 of a code point; a surrogate gets its three-byte form. Its twin of
// the same name is in reged/Unicode.h.
inline void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

template <Utf16Unit Char>
void AppendUtf8(std::basic_string_view<Char> units, std::string& out) {
  out.reserve(out.size() + units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = static_cast<char16_t>(units[i]);
    if (u < 0x80) {
      out += static_cast<char>(u);
      continue;
    }
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size()) {
      const char32_t low = static_cast<char16_t>(units[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    AppendCodePoint(out, u);
  }
}

template <Utf16Unit Char>
std::string Utf8FromUtf16(std::basic_string_view<Char> units) {
  std::string out;
  AppendUtf8(units, out);
  return out;
}

template <Utf16Unit Char>
void AppendUtf16(std::string_view text, std::basic_string<Char>& out) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<Char>(b);
      ++i;
      continue;
    }
    const char32_t cp = NextCodePoint(text, i);
    if (cp >= 0x10000) {
      out += static_cast<Char>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<Char>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<Char>(cp);
    }
  }
}

template <Utf16Unit Char = char16_t>
std::basic_string<Char> Utf16FromUtf8(std::string_view text) {
  std::basic_string<Char> out;
  AppendUtf16(text, out);
  return out;
}

// The number of UTF-16 units of a text: its length as the registry counts.
std::size_t Utf16Length(std::string_view text);

// Letter case as the registry compares names: the small letters and
// capitals that map to each other (Cyrillic, Greek, Polish, Armenian, ...;
// units outside the plane of the first 65,536 characters and letters
// without such a partner, as ß, ſ, ς or the Kelvin sign, stay as they are).
char16_t UpperUnit(char16_t unit);
char16_t LowerUnit(char16_t unit);
// The text with every letter replaced by its capital.
std::string FoldCase(std::string_view text);
void AppendFolded(std::string_view text, std::string& out);
// Equal as the registry compares names.
bool SameFolded(std::string_view a, std::string_view b);
// The part occurs in the text, letter case ignored as in SameFolded. An
// empty part occurs nowhere.
bool ContainsFolded(std::string_view text, std::string_view part);

// The same for one part looked for in many texts: folded once, and the
// texts folded into a buffer of its own. Used by one thread.
class FoldedPart {
 public:
  explicit FoldedPart(std::string_view part = {}) : folded_(FoldCase(part)) {}
  bool In(std::string_view text) const;

 private:
  std::string folded_;
  mutable std::string text_;
};

// Equal when the ASCII letters a..z count as A..Z; every other character
// must match, so ä and Ä differ.
bool SameAsciiText(std::string_view a, std::string_view b);

}  // namespace vsk
