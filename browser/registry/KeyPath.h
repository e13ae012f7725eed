#pragma once
// What the two small accessors share: paths relative to the open key or,
// with a leading backslash, to the root key, and listing the names of an
// open key.

#include <cstdint>
#include <string>
#include <vector>

#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

// True unless the path begins with a backslash.
inline bool IsRelativePath(const std::string& key) { return key.empty() || key[0] != '\\'; }

// The path to hand the registry together with the base key: an absolute
// path loses its backslash.
inline std::string PathBelowBase(const std::string& key) { return IsRelativePath(key) ? key : key.substr(1); }

// The accessor's path after opening sub. Below an open key the two join,
// but only where both have text: opening the open key once more ("") keeps
// its path, and below a root opened as itself no backslash leads the path.
std::string JoinedPath(bool belowOpenKey, const std::string& currentPath, const std::string& sub);

// The names of the sub keys (keys true) or values of an open key, in the
// registry's index order. count and maxLen (the longest name in characters)
// come from the key information; the count bounds the loop, since some keys answer every index with an
// error and never with "no more items". An index that fails is left out.
void ReadNames(RegistryApi& api, Key key, bool keys, std::uint32_t count, std::uint32_t maxLen,
               std::vector<std::string>& names);

}  // namespace vsk::reg
