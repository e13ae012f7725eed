#pragma once
// Text for the W functions: our own literals are UTF-8, registry names and
// data and the edit fields' contents are single-byte ANSI text.

#include <string>
#include <string_view>

namespace vsk::reged::win {

std::wstring WideFromUtf8(std::string_view text);
std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace vsk::reged::win
