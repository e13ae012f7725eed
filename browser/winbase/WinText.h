#pragma once
// Text between the program's three encodings: UTF-8 (our sources), the ANSI
// code page (what the registry's A functions and the core hold) and UTF-16
// (the W functions of the windows).

#include <string>
#include <string_view>

namespace vsk::win {

std::wstring Wide(std::string_view utf8);
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace vsk::win
