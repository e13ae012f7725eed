#pragma once
// Root keys, value types and key paths of the browser: the tables that name
// them, short root name to handle, the sub key count behind the tree's
// expand markers, and the path manager that holds the current key's path.

#include <cstdint>
#include <string>

#include "browser/registry/RegistryApi.h"
#include "browser/registry/RegistryError.h"

namespace vsk::reg {

struct TRootRec {
  Key RootKey;
  const char* Name;
};

struct TShortRootRec {
  const char* Name;
  Key RootKey;
};

inline constexpr TRootRec LongRootKeyTable[7] = {
    {kClassesRoot, "HKEY_CLASSES_ROOT"},
    {kCurrentUser, "HKEY_CURRENT_USER"},
    {kLocalMachine, "HKEY_LOCAL_MACHINE"},
    {kUsers, "HKEY_USERS"},
    {kPerformanceData, "HKEY_PERFORMANCE_DATA"},
    {kCurrentConfig, "HKEY_CURRENT_CONFIG"},
    {kDynData, "HKEY_DYN_DATA"},
};

// The five roots the browser shows, in the order of its tree.
inline constexpr TShortRootRec ShortRootKeyTable[5] = {
    {"HKCR", kClassesRoot}, {"HKCU", kCurrentUser}, {"HKLM", kLocalMachine}, {"HKU", kUsers}, {"HKCC", kCurrentConfig},
};

inline constexpr const char* ValueTypeNames[12] = {
    "REG_NONE",
    "REG_SZ",
    "REG_EXPAND_SZ",
    "REG_BINARY",
    "REG_DWORD",
    "REG_DWORD_BIG_ENDIAN",
    "REG_LINK",
    "REG_MULTI_SZ",
    "REG_RESOURCE_LIST",
    "REG_FULL_RESOURCE_DESCRIPTOR",
    "REG_RESOURCE_REQUIREMENTS_LIST",
    "REG_QWORD",
};

// The name of a value type; empty for a number outside the table.
std::string ValueTypeName(std::uint32_t type);

// Exact match, letter case included. Raises Exception with Name followed by
// " - Ungültige HKEY-Beschreibung" for a name not in the table.
Key ShortNameToRootKey(const std::string& name);

// The long name, or empty for a handle not in LongRootKeyTable.
std::string RootKeyToLongName(Key rootKey);

// The number of sub keys, 0 when the key cannot be opened or queried (also
// when it does not exist, which stays so). Never raises.
int CountSubKeys(Key rootKey, const std::string& subPath) noexcept;

// The path of the browser's current key, split into its parts. Belongs to
// the window thread.
class TajRegPathManager {
 public:
  // Raises what ShortNameToRootKey raises; RegPath and SubPath then hold the
  // new path while RootName and RootKey keep the last root found.
  void SetRegPath(const std::string& path);

  Key RootKey = 0;
  std::string RootName;
  std::string RegPath;
  std::string SubPath;
};

}  // namespace vsk::reg
