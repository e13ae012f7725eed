#pragma once
// The editor holds every text as UTF-8: the dialog's fields, the snapshot,
// every name and string. At its edges text arrives or leaves as UTF-16 (the
// registry, the Unicode form of a REG file, the Windows functions) or as
// single-byte Windows-1252 (the REGEDIT4 form). These are the conversions,
// with nothing of the system behind them, so that they are the same on
// every Windows the program runs on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vsk::reged {

// Decodes one UTF-8 sequence at s[i]: its length, or 0 when the bytes there
// are not one (a stray or missing continuation byte, an overlong form, a
// surrogate, a number above U+10FFFF, a sequence cut by the end).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, std::uint32_t& cp);
// UTF-8 of a code point. Its twin of the same name is in
// browser/registry/Text.h (the two programs link nothing of each other).
void AppendCodePoint(std::string& out, std::uint32_t cp);

// UTF-16 to UTF-8. An unpaired surrogate, which no UTF-8 text can hold,
// becomes U+FFFD, and exact (when given) turns false.
std::string Utf8FromUtf16(std::u16string_view text, bool* exact = nullptr);
// UTF-8 to UTF-16; a byte that begins no valid sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// UTF-16LE bytes, as the registry and the Unicode form of a REG file hold
// text, and back (an odd last byte is dropped).
std::string BytesOfUtf16(std::u16string_view text);
std::u16string Utf16OfBytes(std::string_view bytes);

// The length of a text in the UTF-16 characters the registry counts, and in
// the characters a user counts (code points).
std::size_t Utf16Units(std::string_view utf8);
std::size_t CodePoints(std::string_view utf8);
bool IsUtf8(std::string_view text);

// Windows-1252: the byte of a code point, or nothing when the code page has
// none; the code point of a byte, as MultiByteToWideChar gives it (the
// five unassigned bytes stand for the same-numbered C1 controls).
std::optional<char> AnsiOfCodePoint(std::uint32_t cp);
std::uint32_t CodePointOfAnsi(unsigned char b);
// A UTF-8 text in Windows-1252; nothing when a character does not fit.
std::optional<std::string> AnsiFromUtf8(std::string_view utf8);
std::string Utf8FromAnsi(std::string_view ansi);

}  // namespace vsk::reged
