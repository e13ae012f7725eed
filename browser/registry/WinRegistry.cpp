/*
 * Carries out the registry operations with advapi32's wide functions and returns their codes
 * unchanged. Names going in are widened for the length of the call. Names coming out are read into
 * a per-thread wide buffer and written to the caller's buffer as UTF-8 only when the call
 * succeeds, while value data passes through untouched. Lengths, counts and times are written by
 * Windows straight into the caller's variables, which is why the type sizes are checked at compile
 * time.
 */
#include "browser/registry/WinRegistry.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "browser/registry/DefaultRegistry.h"
#include "browser/registry/Text.h"

namespace vsk::reg {
namespace {

static_assert(sizeof(HKEY) == sizeof(Key), "a Key holds an HKEY only in the 32-bit build");
// D and the FILETIME cast let Windows write through pointers to the caller's own variables, so the
// sizes must agree.
static_assert(sizeof(DWORD) == sizeof(std::uint32_t));
static_assert(sizeof(FILETIME) == sizeof(FileTime));

HKEY H(Key key) { return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(key)); }
Key K(HKEY key) { return static_cast<Key>(reinterpret_cast<ULONG_PTR>(key)); }
// A null pointer stays null, so an optional argument left out reaches Windows as left out.
DWORD* D(std::uint32_t* p) { return reinterpret_cast<DWORD*>(p); }

// Callers use c_str() of the returned temporary inside the call expression, which keeps it alive
// until the call returns.
std::wstring Wide(const std::string& text) { return Utf16FromUtf8<wchar_t>(text); }

// The wide buffer a name is read into before it is handed on as UTF-8: one
// per thread (the search walks on its own), grown to the largest asked for.
wchar_t* WideBuffer(std::uint32_t chars) {
  // The pointer handed out holds only until the next request on the same thread, which may move
  // the buffer, so each method copies its name out before returning.
  thread_local std::vector<wchar_t> buffer;
  if (buffer.size() < chars) buffer.resize(chars);
  return buffer.data();
}

// A name of `count` wide characters into the caller's buffer, as UTF-8 with
// its zero. The buffer has room for three bytes for each character it was
// given for, and the name has fewer characters than that.
void PutName(const wchar_t* units, std::uint32_t count, char* out) {
  thread_local std::string utf8;
  utf8.clear();
  AppendUtf8(std::wstring_view(units, count), utf8);
  // The extra byte is the zero from c_str(). A buffer for 256 characters has 768 bytes; a name of
  // 255 units needs at most 765 and the zero.
  std::memcpy(out, utf8.c_str(), utf8.size() + 1);
}

}  // namespace

Status WinRegistry::CreateKeyEx(Key parent, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                                Key* result, std::uint32_t* disposition) {
  HKEY key = nullptr;
  const LONG rc =
      RegCreateKeyExW(H(parent), Wide(subKey).c_str(), 0, nullptr, options, access, nullptr, &key, D(disposition));
  // Written on success only, so after a failure the caller's key keeps its old value.
  if (rc == ERROR_SUCCESS && result) *result = K(key);
  return rc;
}

Status WinRegistry::OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) {
  HKEY key = nullptr;
  const LONG rc = RegOpenKeyExW(H(parent), Wide(subKey).c_str(), 0, access, &key);
  if (rc == ERROR_SUCCESS && result) *result = K(key);
  return rc;
}

Status WinRegistry::CloseKey(Key key) { return RegCloseKey(H(key)); }

Status WinRegistry::QueryInfoKey(Key key, char* className, std::uint32_t* classLen, std::uint32_t* subKeys,
                                 std::uint32_t* maxSubKeyLen, std::uint32_t* maxClassLen, std::uint32_t* values,
                                 std::uint32_t* maxValueNameLen, std::uint32_t* maxValueLen,
                                 std::uint32_t* securityDescriptorLen, FileTime* lastWriteTime) {
  // *classLen is read here as the buffer size, before the call replaces it with the length found.
  // Without both buffer and length no class name is asked for.
  wchar_t* wideClass = className && classLen ? WideBuffer(*classLen) : nullptr;
  const LONG rc = RegQueryInfoKeyW(H(key), wideClass, D(classLen), nullptr, D(subKeys), D(maxSubKeyLen), D(maxClassLen),
                                   D(values), D(maxValueNameLen), D(maxValueLen), D(securityDescriptorLen),
                                   reinterpret_cast<FILETIME*>(lastWriteTime));
  // *classLen now holds the length without the zero, just what PutName takes as its count.
  if (rc == ERROR_SUCCESS && wideClass) PutName(wideClass, *classLen, className);
  return rc;
}

Status WinRegistry::EnumKeyEx(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen) {
  wchar_t* wide = name && nameLen ? WideBuffer(*nameLen) : nullptr;
  const LONG rc = RegEnumKeyExW(H(key), index, wide, D(nameLen), nullptr, nullptr, nullptr, nullptr);
  // On any other code, ERROR_MORE_DATA included, the caller's name buffer is left as it was.
  if (rc == ERROR_SUCCESS && wide) PutName(wide, *nameLen, name);
  return rc;
}

Status WinRegistry::EnumKey(Key key, std::uint32_t index, char* name, std::uint32_t nameBufLen) {
  wchar_t* wide = name ? WideBuffer(nameBufLen) : nullptr;
  const LONG rc = RegEnumKeyW(H(key), index, wide, nameBufLen);
  // RegEnumKeyW reports no length, so it is measured up to the zero, and never past the buffer
  // size.
  if (rc == ERROR_SUCCESS && wide) PutName(wide, static_cast<std::uint32_t>(wcsnlen(wide, nameBufLen)), name);
  return rc;
}

Status WinRegistry::EnumValue(Key key, std::uint32_t index, char* name, std::uint32_t* nameLen, std::uint32_t* type,
                              std::uint8_t* data, std::uint32_t* dataLen) {
  wchar_t* wide = name && nameLen ? WideBuffer(*nameLen) : nullptr;
  // Only the name takes the detour through the wide buffer; the data goes directly into the
  // caller's bytes, strings still as UTF-16.
  const LONG rc = RegEnumValueW(H(key), index, wide, D(nameLen), nullptr, D(type), data, D(dataLen));
  if (rc == ERROR_SUCCESS && wide) PutName(wide, *nameLen, name);
  return rc;
}

Status WinRegistry::QueryValueEx(Key key, const std::string& name, std::uint32_t* type, std::uint8_t* data,
                                 std::uint32_t* dataLen) {
  return RegQueryValueExW(H(key), Wide(name).c_str(), nullptr, D(type), data, D(dataLen));
}

Status WinRegistry::SetValueEx(Key key, const std::string& name, std::uint32_t type, const std::uint8_t* data,
                               std::uint32_t size) {
  // size counts bytes, for string types with the terminating zero unit, as StringData produces it.
  return RegSetValueExW(H(key), Wide(name).c_str(), 0, type, data, size);
}

Status WinRegistry::DeleteValue(Key key, const std::string& name) {
  return RegDeleteValueW(H(key), Wide(name).c_str());
}

Status WinRegistry::DeleteKey(Key parent, const std::string& subKey) {
  return RegDeleteKeyW(H(parent), Wide(subKey).c_str());
}

// Built on the first call and kept until the program ends, so the reference may be held and must
// not be deleted.
RegistryApi& DefaultRegistry() {
  static WinRegistry registry;
  return registry;
}

}  // namespace vsk::reg
