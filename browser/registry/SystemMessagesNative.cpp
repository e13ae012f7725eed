/*
 * Answers the system-message calls from one process-wide table, so a test can set the texts first
 * and afterwards check the load and release counts and the language asked for.
 */
#include "browser/registry/SystemMessages.h"

#include <cstring>

namespace vsk::reg::sys {
namespace {
constexpr Module kNetmsg = 0x4E000000;
}

MessageTable& NativeMessages() {
  // netmsg starts absent, so LoadDataFile returns 0 until a test fills it.
  static MessageTable table{{{5, "Access is denied.\r\n"}, {234, "More data is available.\r\n"}}, std::nullopt};
  return table;
}

Module LoadDataFile(const char* name) {
  MessageTable& t = NativeMessages();
  if (std::strcmp(name, "netmsg.dll") != 0 || !t.netmsg) return 0;
  ++t.loads;
  return kNetmsg;
}

void ReleaseModule(Module module) {
  if (module == kNetmsg) ++NativeMessages().frees;
}

std::optional<std::string> FormatMessageText(Module module, std::uint32_t code, std::uint32_t languageId) {
  MessageTable& t = NativeMessages();
  t.lastLanguage = languageId;
  // A code the module lacks falls through to the system texts.
  if (module == kNetmsg && t.netmsg) {
    if (auto it = t.netmsg->find(code); it != t.netmsg->end()) return it->second;
  }
  if (auto it = t.system.find(code); it != t.system.end()) return it->second;
  return std::nullopt;
}

}  // namespace vsk::reg::sys
