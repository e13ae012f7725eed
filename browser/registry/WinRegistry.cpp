#include "browser/registry/WinRegistry.h"

#include <windows.h>

#include "browser/registry/DefaultRegistry.h"
#include "browser/registry/NTReg.h"

namespace vsk::reg {
namespace {

static_assert(sizeof(HKEY) == sizeof(Key), "a Key holds an HKEY only in the 32-bit build");
static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
static_assert(sizeof(FILETIME) == sizeof(FileTime));

HKEY H(Key key) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(key)); }
Key K(HKEY key) { return static_cast<Key>(reinterpret_cast<ULONG_PTR>(key)); }
DWORD* D(std::uint32_t* p) { return reinterpret_cast<DWORD*>(p); }

}  // namespace

Status WinRegistry::CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                                Key* result, std::uint32_t* disposition) {
  HKEY key = nullptr;
  const LONG rc =
      RegCreateKeyExA(H(parent), subKey.c_str(), 0, nullptr, options, access, nullptr, &key, D(disposition));
  if (rc == ERROR_SUCCESS && result) *result = K(key);
  return rc;
}

Status WinRegistry::OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) {
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExA(H(parent), subKey.c_str(), 0, access, &key);
  if (rc == ERROR_SUCCESS && result) *result = K(key);
  return rc;
}

Status WinRegistry::CloseKey(Key key) { return RegCloseKey(H(key)); }

Status WinRegistry::QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                                 std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                                 std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen,
                                 std::uint32_t* securityDescriptorLen, FileTime* lastWriteTime) {
  return RegQueryInfoKeyA(H(key), className, D(classLen), nullptr, D(subKeys), D(maxSubKeyLen), D(maxClassLen),
                          D(values), D(maxValueNameLen), D(maxValueLen), D(securityDescriptorLen),
                          reinterpret_cast<FILETIME*>(lastWriteTime));
}

Status WinRegistry::EnumKeyEx(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) {
  return RegEnumKeyExA(H(key), index, name, D(nameLen), nullptr, nullptr, nullptr, nullptr);
}

Status WinRegistry::EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) {
  return RegEnumKeyA(H(key), index, name, nameBufLen);
}

Status WinRegistry::EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* dataLen) {
  return RegEnumValueA(H(key), index, name, D(nameLen), nullptr, D(type), data, D(dataLen));
}

Status WinRegistry::QueryValueEx(Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                                 std::uint32_t* dataLen) {
  return RegQueryValueExA(H(key), name.c_str(), nullptr, D(type), data, D(dataLen));
}

Status WinRegistry::SetValueEx(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                               std::uint32_t size) {
  return RegSetValueExA(H(key), name.c_str(), 0, type, data, size);
}

Status WinRegistry::DeleteValue(Key key, const std::string& name) { return RegDeleteValueA(H(key), name.c_str()); }

Status WinRegistry::DeleteKey(Key parent, const std::string& subKey) {
  return RegDeleteKeyA(H(parent), subKey.c_str());
}

TSystemFacts QuerySystemFacts() {
  TSystemFacts facts;
  // GetVersion sets the high bit on the Windows 9x family only.
  facts.NtFamily = (GetVersion() & 0x80000000u) == 0;
  facts.DbcsEnabled = GetSystemMetrics(SM_DBCSENABLED) != 0;
  return facts;
}

RegistryApi& DefaultRegistry() {
  static WinRegistry registry;
  return registry;
}

}  // namespace vsk::reg
