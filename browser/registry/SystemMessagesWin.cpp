#include <windows.h>

#include "browser/registry/SystemMessages.h"

namespace vsk::reg::sys {

Module LoadDataFile(const char* name) {
  return reinterpret_cast<Module>(::LoadLibraryExA(name, nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

void ReleaseModule(Module module) {
  if (module) ::FreeLibrary(reinterpret_cast<HMODULE>(module));
}

std::optional<std::string> FormatMessageText(Module module, std::uint32_t code, std::uint32_t languageId) {
  DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and hands back its address.
  const DWORD n = ::FormatMessageA(flags, reinterpret_cast<LPCVOID>(module), code, languageId,
                                   reinterpret_cast<LPSTR>(&text), 0, nullptr);
  if (n == 0 || !text) return std::nullopt;
  std::string result(text, n);
  ::LocalFree(text);
  return result;
}

}  // namespace vsk::reg::sys
