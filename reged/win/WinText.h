#pragma once
// Text for the W functions: our own literals are UTF-8, registry names and
// data and the edit fields' contents are single-byte ANSI text.
// Its twin in vskRegistryBrowser is browser/winbase/WinText.h, with the
// same names and the same conversions; the two programs link nothing of
// each other.

#include <string>
#include <string_view>

namespace vsk::reged::win {

std::wstring WideFromUtf8(std::string_view text);
std::wstring WideFromAnsi(std::string_view text);
std::string AnsiFromWide(std::wstring_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace vsk::reged::win
