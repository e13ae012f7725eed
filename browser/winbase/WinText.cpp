/*
 * Converts between UTF-16 and a byte code page. Two helpers do the work, and the public functions
 * just choose UTF-8 or the system's ANSI page.
 */
#include "browser/winbase/WinText.h"

#include <windows.h>

namespace vsk::win {
namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  // The first call only measures. The explicit length leaves out a terminator, so the UTF-8 bytes
  // C3 BC give size 1; a failure gives 0 and thus an empty string.
  int size = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// Characters the ANSI page lacks are replaced by the system's default character, so that direction
// can lose text.
std::string FromWide(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  int size =
      ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                          nullptr);
  return narrow;
}

}  // namespace

std::wstring WideFromUtf8(std::string_view text) { return ToWide(CP_UTF8, text); }
std::wstring WideFromAnsi(std::string_view text) { return ToWide(CP_ACP, text); }
std::string AnsiFromWide(std::wstring_view text) { return FromWide(CP_ACP, text); }
std::string Utf8FromWide(std::wstring_view text) { return FromWide(CP_UTF8, text); }

}  // namespace vsk::win
