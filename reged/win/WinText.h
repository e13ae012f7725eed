#pragma once
// Text between the core's UTF-8 and the UTF-16 of the wide functions and
// messages; the conversions themselves are the core's (reged/Unicode.h), so
// that a name goes to the registry, to a file and to the screen the same way.
// WideFromUtf8 and Utf8FromWide have their twins, of the same names, in
// browser/winbase/WinText.h; the two programs link nothing of each other.

#include <string>
#include <string_view>

#include "reged/Unicode.h"

namespace vsk::reged::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the wide functions take UTF-16");

inline std::wstring WideFromUtf8(std::string_view text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return std::wstring(wide.begin(), wide.end());
}

// A lone surrogate, which no UTF-8 text holds, becomes U+FFFD.
inline std::string Utf8FromWide(std::wstring_view text) {
  return Utf8FromUtf16(std::u16string(text.begin(), text.end()));
}

}  // namespace vsk::reged::win
