/*
 * Resolves root names and handles through the tables of the header, counts sub keys with a key
 * opened only for that, and splits the browser's current path. SetRegPath relies on
 * ShortNameToRootKey for the root part, so an unknown root leaves it as an exception, while
 * CountSubKeys turns each failure into 0.
 */
#include "browser/registry/ajRegistry.h"

#include "browser/registry/KeyHandle.h"
#include "browser/registry/ReadingOpen.h"

namespace vsk::reg {

std::string ValueTypeName(std::uint32_t type) {
  return type < std::size(ValueTypeNames) ? ValueTypeNames[type] : std::string();
}

Key ShortNameToRootKey(const std::string& name) {
  for (const TShortRootRec& row : ShortRootKeyTable)
    if (name == row.Name) return row.RootKey;
  throw Exception(name + " - Ungültige HKEY-Beschreibung");
}

std::string RootKeyToLongName(Key rootKey) {
  for (const TRootRec& row : LongRootKeyTable)
    if (row.RootKey == rootKey) return row.Name;
  return {};
}

int CountSubKeys(Key rootKey, const std::string& subPath) noexcept try {
  RegistryApi& api = Api();
  Key opened = 0;
  if (OpenKeyToRead(api, rootKey, subPath, &opened) != kSuccess) return 0;
  KeyHandle key(api, opened);
  std::uint32_t count = 0;
  if (api.QueryInfoKey(key.Get(), nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) != kSuccess)
    return 0;
  return static_cast<int>(count);
} catch (...) {
  // Only allocation can throw here; the count is then unknown, as for a
  // key that cannot be read.
  return 0;
}

void TajRegPathManager::SetRegPath(const std::string& path) {
  if (path == RegPath) return;
  RegPath = path;
  // "HKCU\Software\X" splits at the first backslash into "HKCU" and "Software\X"; with no
  // backslash the whole path is the root part and SubPath is empty.
  const std::size_t slash = path.find('\\');
  std::string rootPart = path.substr(0, slash);
  SubPath = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  // RootKey already belongs to this root, so the table is not searched again.
  if (rootPart == RootName) return;
  RootKey = ShortNameToRootKey(rootPart);
  RootName = std::move(rootPart);
}

}  // namespace vsk::reg
