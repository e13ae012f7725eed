/*
 * Builds the path text of a newly opened key and reads the names of an open key's sub keys or
 * values into a list.
 */
#include "browser/registry/KeyPath.h"

#include "browser/registry/Text.h"

namespace vsk::reg {

std::string JoinedPath(bool belowOpenKey, const std::string& currentPath, const std::string& sub) {
  if (!belowOpenKey || currentPath.empty()) return sub;
  if (sub.empty()) return currentPath;
  return currentPath + "\\" + sub;
}

void ReadNames(RegistryApi& api, Key key, bool keys, std::uint32_t count, std::uint32_t maxLen,
               std::vector<std::string>& names) {
  const std::uint32_t bufLen = maxLen + 1;  // characters, the zero included
  std::string buffer(bufLen * kUtf8BytesPerUnit, '\0');
  names.reserve(names.size() + count);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Set anew for every index, because the call takes the buffer's size here and puts the name's
    // length in its place.
    std::uint32_t len = bufLen;
    const Status s = keys ? api.EnumKeyEx(key, i, buffer.data(), &len)
                          : api.EnumValue(key, i, buffer.data(), &len, nullptr, nullptr, nullptr);
    if (s == kSuccess) names.emplace_back(buffer.c_str());  // the text up to its first zero
  }
}

}  // namespace vsk::reg
