#pragma once
// The core holds text as the registry's A functions give it: single bytes in
// the ANSI code page (Windows-1252 on the systems the program is built for).
// Our own German literals are UTF-8 in the sources and go through Ansi() so
// that they compare equal to registry names and data.
// Its twin in vskReged is reged/AnsiText.h, whose Ansi() maps the same way;
// the two programs link nothing of each other.

#include <string>
#include <string_view>

namespace vsk {

// UTF-8 to Windows-1252. Code points below 0x80 and from 0xA0 to 0xFF map
// to the byte of the same value, the typographic characters of 0x80..0x9F
// (such as the euro sign) to their Windows-1252 bytes, the C1 controls of
// the code page's holes (U+0081, U+008D, U+008F, U+0090, U+009D) to the byte
// of their number; anything else becomes '?', as WideCharToMultiByte does
// with its default character. A byte that does not start a valid UTF-8
// sequence is kept as it is, so text that is already ANSI passes unchanged:
// nothing a user typed or the registry holds is lost on the way.
std::string Ansi(std::string_view utf8);

// Windows-1252 to UTF-8, for messages and test output.
std::string Utf8FromAnsi(std::string_view ansi);

// The code point of a Windows-1252 byte; the holes of the code page give the
// C1 control of the same number, as MultiByteToWideChar does.
char32_t AnsiCodePoint(unsigned char byte);
// The capital of a Windows-1252 letter that has one in the code page (a..z,
// the accented letters, and š, œ, ž, ÿ, whose capitals sit in 0x80..0x9F);
// every other byte as it is.
unsigned char UpperAnsi(unsigned char byte);
// The small letter of a Windows-1252 capital, the other way round.
unsigned char LowerAnsi(unsigned char byte);
// Equal with letter case ignored, as the registry compares names.
bool SameAnsiText(std::string_view a, std::string_view b);
// The part occurs in the text, letter case ignored as in SameAnsiText. An
// empty part occurs nowhere.
bool ContainsAnsiText(std::string_view text, std::string_view part);

// a..z to A..Z, every other byte as it is (ä stays ä).
std::string UpperAscii(std::string_view text);
// Equal when the ASCII letters a..z count as A..Z; every other byte must
// match, so ä and Ä differ.
bool SameAsciiText(std::string_view a, std::string_view b);

}  // namespace vsk
