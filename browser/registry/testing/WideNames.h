#pragma once
// Tests against the real registry: keys by their own (UTF-16) names, which
// the ANSI functions the program uses cannot all spell, and a key's last
// write time, both read past the program's own registry layer.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vsk::reg::test {

// The three names below a key that the tests make: one the ANSI code page
// spells, two it does not ("Łukasz", "Привет").
inline const std::vector<std::wstring>& NamesOutsideAndInsideTheCodePage() {
  static const std::vector<std::wstring> names = {L"Zeta", L"\u0141ukasz", L"\u041f\u0440\u0438\u0432\u0435\u0442"};
  return names;
}

// Makes HKCU\sub\name\inner for each name; false when one cannot be made.
inline bool MakeWideKeys(const std::wstring& sub, const std::vector<std::wstring>& names, const std::wstring& inner) {
  for (const std::wstring& name : names) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, (sub + L"\\" + name + L"\\" + inner).c_str(), 0, nullptr, 0,
                          KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return false;
    const wchar_t data[] = L"Daten";
    ::RegSetValueExW(key, L"Wert", 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    ::RegCloseKey(key);
  }
  return true;
}

// The sub key names of HKCU\sub, sorted.
inline std::vector<std::wstring> WideSubKeys(const std::wstring& sub) {
  std::vector<std::wstring> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
  wchar_t name[256];
  for (DWORD i = 0;; ++i) {
    DWORD len = 256;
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

// Everything below HKCU\sub as lines: each key's path and last write time,
// each value's name, type and data, in the registry's order. Two snapshots
// are equal when nothing below the key was made, changed or deleted.
inline void AddSnapshot(HKEY key, const std::wstring& path, std::vector<std::wstring>& lines) {
  FILETIME time{};
  DWORD subKeys = 0, values = 0, maxName = 0, maxData = 0;
  ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, &maxName, &maxData, nullptr,
                     &time);
  lines.push_back(L"[" + path + L"] " + std::to_wstring(time.dwHighDateTime) + L":" +
                  std::to_wstring(time.dwLowDateTime));
  std::wstring name(maxName + 1, L'\0');
  std::vector<BYTE> data(maxData + 1);
  for (DWORD i = 0; i < values; ++i) {
    DWORD nameLen = maxName + 1, dataLen = maxData + 1, type = 0;
    if (::RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen) != ERROR_SUCCESS)
      continue;
    std::wstring line = L"  " + name.substr(0, nameLen) + L" " + std::to_wstring(type) + L":";
    for (DWORD b = 0; b < dataLen; ++b) line += std::to_wstring(data[b]) + L",";
    lines.push_back(line);
  }
  wchar_t child[256];
  for (DWORD i = 0; i < subKeys; ++i) {
    DWORD len = 256;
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
