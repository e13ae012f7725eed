#pragma once
// Text between the program's three encodings: UTF-8 (our sources), the ANSI
// code page (what the registry's A functions and the core hold) and UTF-16
// (the W functions of the windows).
// Its twin in vskReged is reged/win/WinText.h, with the same names and the
// same conversions; the two programs link nothing of each other.

#include <string>
#include <string_view>

namespace vsk::win {

std::wstring WideFromUtf8(std::string_view text);
std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace vsk::win
