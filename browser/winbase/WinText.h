#pragma once
// Text between the core's UTF-8 and the UTF-16 of the wide functions and
// messages, for every window and control of the browser; the conversions
// themselves are the registry layer's (browser/registry/Text.h), so that a
// name goes to the registry and to the screen the same way.
// WideFromUtf8 and Utf8FromWide have their twins, of the same names, in
// reged/win/WinText.h; the two programs link nothing of each other.

#include <string>
#include <string_view>

#include "browser/registry/Text.h"

namespace vsk::win {

inline std::wstring WideFromUtf8(std::string_view text) { return Utf16FromUtf8<wchar_t>(text); }
inline std::string Utf8FromWide(std::wstring_view text) { return Utf8FromUtf16(text); }

}  // namespace vsk::win
