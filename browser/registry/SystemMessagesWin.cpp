/*
 * Forwards to the wide Windows calls, with names and message texts converted between UTF-8 and
 * UTF-16 on the way. A module handle travels as an integer where 0 means none, so the result of a
 * failed load can be passed on to the other two functions.
 */
#include <windows.h>

#include "browser/registry/SystemMessages.h"
#include "browser/registry/Text.h"

namespace vsk::reg::sys {

Module LoadDataFile(const char* name) {
  return reinterpret_cast<Module>(
      ::LoadLibraryExW(Utf16FromUtf8<wchar_t>(name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

void ReleaseModule(Module module) {
  if (module) ::FreeLibrary(reinterpret_cast<HMODULE>(module));
}

std::optional<std::string> FormatMessageText(Module module, std::uint32_t code, std::uint32_t languageId) {
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and hands back its address.
  const DWORD n = ::FormatMessageW(flags, reinterpret_cast<LPCVOID>(module), code, languageId,
                                   reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (n == 0 || !text) return std::nullopt;
  // Copied before LocalFree gives the buffer back; n counts the characters without the terminating
  // zero.
  std::string result = Utf8FromUtf16(std::wstring_view(text, n));
  ::LocalFree(text);
  return result;
}

}  // namespace vsk::reg::sys
