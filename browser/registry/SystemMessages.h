#pragma once
// The two system calls behind the error texts of EExRegistryException, kept
// apart so the portable core needs no <windows.h>: the Windows build calls
// the system, the native build answers from a table that tests fill.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vsk::reg::sys {

using Module = std::uintptr_t;

// LoadLibraryEx(name, nullptr, LOAD_LIBRARY_AS_DATAFILE); 0 when it fails.
Module LoadDataFile(const char* name);
// FreeLibrary.
void ReleaseModule(Module module);
// FormatMessage with FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS
// | FORMAT_MESSAGE_ALLOCATE_BUFFER, plus FORMAT_MESSAGE_FROM_HMODULE when a
// module is given (its table is searched first); the buffer is released
// with LocalFree. Nothing when no text is found.
std::optional<std::string> FormatMessageText(Module module, std::uint32_t code, std::uint32_t languageId);

#ifndef _WIN32
// What the native build answers with.
struct MessageTable {
  std::map<std::uint32_t, std::string> system;
  // Texts of "netmsg.dll"; absent: the module does not load.
  std::optional<std::map<std::uint32_t, std::string>> netmsg;
  int loads = 0;  // successful loads
  int frees = 0;  // modules released
  std::uint32_t lastLanguage = 0;
};
MessageTable& NativeMessages();
#endif

}  // namespace vsk::reg::sys
