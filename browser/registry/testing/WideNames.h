#pragma once
// Tests against the real registry: keys and values by their own (UTF-16)
// names, with their data, and a key's last write time, all read past the
// program's own registry layer; and paths of given lengths.

#include <windows.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace vsk::reg::test {

// Paths of exactly the lengths given, each the prefix and then names of up
// to 255 characters (a, b, c, ... level by level), the longest a key name
// may be.
inline std::vector<std::string> LongPaths(const std::string& prefix, std::initializer_list<std::size_t> lengths) {
  std::vector<std::string> paths;
  for (std::size_t length : lengths) {
    std::string path = prefix;
    for (char letter = 'a'; path.size() + 1 < length; ++letter)
      path += "\\" + std::string(std::min<std::size_t>(255, length - path.size() - 1), letter);
    paths.push_back(path);
  }
  return paths;
}

// The sub key names of HKCU\sub, sorted.
inline std::vector<std::wstring> WideSubKeys(const std::wstring& sub) {
  std::vector<std::wstring> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  wchar_t name[257];
  for (DWORD i = 0;; ++i) {
    DWORD len = 257;
    if (::RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(name);
  }
  ::RegCloseKey(key);
  std::sort(names.begin(), names.end());
  return names;
}

// The last write time of HKCU\sub (zero when it cannot be read).
inline FILETIME LastWriteTime(const std::wstring& sub) {
  FILETIME time{};
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return time;
  ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &time);
  ::RegCloseKey(key);
  return time;
}

inline bool SameTime(const FILETIME& a, const FILETIME& b) { return ::CompareFileTime(&a, &b) == 0; }

// A value as the registry holds it.
struct RegistryValue {
  std::wstring name;
  DWORD type = 0;
  std::vector<BYTE> data;
  bool operator==(const RegistryValue&) const = default;
};

// The values of an open key, in the registry's order.
inline std::vector<RegistryValue> ValuesOfKey(HKEY key) {
  std::vector<RegistryValue> values;
  DWORD count = 0, maxName = 0, maxData = 0;
  ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData, nullptr,
                     nullptr);
  std::wstring name(maxName + 1, L'\0');
  std::vector<BYTE> data(maxData + 1);
  for (DWORD i = 0; i < count; ++i) {
    DWORD nameLen = maxName + 1, dataLen = maxData + 1, type = 0;
    if (::RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen) != ERROR_SUCCESS)
      continue;
    values.push_back({name.substr(0, nameLen), type, std::vector<BYTE>(data.begin(), data.begin() + dataLen)});
  }
  return values;
}

// The values of HKCU\sub (none when it cannot be opened).
inline std::vector<RegistryValue> ValuesOf(const std::wstring& sub) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::vector<RegistryValue> values = ValuesOfKey(key);
  ::RegCloseKey(key);
  return values;
}

// Everything below HKCU\sub as lines: each key's path and last write time,
// each value's name, type and data, in the registry's order. Two snapshots
// are equal when nothing below the key was made, changed or deleted.
inline void AddSnapshot(HKEY key, const std::wstring& path, std::vector<std::wstring>& lines) {
  FILETIME time{};
  DWORD subKeys = 0;
  ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &time);
  lines.push_back(L"[" + path + L"] " + std::to_wstring(time.dwHighDateTime) + L":" +
                  std::to_wstring(time.dwLowDateTime));
  for (const RegistryValue& v : ValuesOfKey(key)) {
    std::wstring line = L"  " + v.name + L" " + std::to_wstring(v.type) + L":";
    for (BYTE b : v.data) line += std::to_wstring(b) + L",";
    lines.push_back(line);
  }
  wchar_t child[257];
  for (DWORD i = 0; i < subKeys; ++i) {
    DWORD len = 257;
    if (::RegEnumKeyExW(key, i, child, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    HKEY sub = nullptr;
    if (::RegOpenKeyExW(key, child, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    AddSnapshot(sub, path + L"\\" + child, lines);
    ::RegCloseKey(sub);
  }
}
inline std::vector<std::wstring> Snapshot(const std::wstring& sub) {
  std::vector<std::wstring> lines;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
  AddSnapshot(key, sub, lines);
  ::RegCloseKey(key);
  return lines;
}

}  // namespace vsk::reg::test
