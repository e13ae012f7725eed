#pragma once
// Keys and values with names and data in several scripts, imported into the
// real registry from a UTF-16 REG file through the system's registry editor
// ("regedit /s"), as a user's registry comes to hold them: Łukasz beside
// Lukasz, Cyrillic, Chinese, an emoji (a surrogate pair), é precomposed
// beside e with a combining accent, Hebrew (written right to left), and in
// one key a value named 中文 beside one literally named ??. The table below
// is what the file says; tests compare what the program shows with what
// the registry holds (ValuesOf, by RegEnumValueW) and with this table.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/registry/testing/WideNames.h"

namespace vsk::reg::test {

struct FixtureValue {
  std::wstring name;  // empty: the default value
  DWORD type;
  std::vector<BYTE> data;
};

struct FixtureKey {
  std::wstring name;  // below the fixture's key; empty: that key itself
  std::vector<FixtureValue> values;
};

// String data as the registry keeps them: UTF-16 with the terminating zero
// (REG_MULTI_SZ: strings separated by \0, two zeros at the end).
inline std::vector<BYTE> WideData(std::wstring_view text) {
  std::vector<BYTE> data;
  for (wchar_t c : text) {
    data.push_back(static_cast<BYTE>(c & 0xFF));
    data.push_back(static_cast<BYTE>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

inline FixtureValue Sz(std::wstring name, std::wstring_view text, DWORD type = REG_SZ) {
  return {std::move(name), type, WideData(text)};
}

inline const std::vector<FixtureKey>& UnicodeKeys() {
  using namespace std::string_view_literals;
  static const std::vector<FixtureKey> keys = {
      {L"",
       {Sz(L"", L"Schl\u00fcssel der Welt"),
        Sz(L"Gru\u00df", L"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440")}},
      {L"\u0141ukasz",
       {Sz(L"Name", L"\u0141ukasz Kowalski"),
        Sz(L"\u0141ukasz", L"\u0142"),
        Sz(L"Lukasz", L"l"),
        {L"Zahl", REG_DWORD, {0x2a, 0, 0, 0}}}},
      {L"Lukasz", {Sz(L"Name", L"Lukasz Nowak"), {L"Bytes", REG_BINARY, {0x0a, 0xff, 0x00}}}},
      {L"\u041f\u0440\u0438\u0432\u0435\u0442",
       {Sz(L"\u041f\u0440\u0438\u0432\u0435\u0442", L"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440"),
        Sz(L"\u0422\u0435\u043a\u0441\u0442", L"%USERPROFILE%\\\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b",
           REG_EXPAND_SZ),
        Sz(L"\u0421\u043f\u0438\u0441\u043e\u043a", L"\u043e\u0434\u0438\u043d\0\u0434\u0432\u0430\0"sv,
           REG_MULTI_SZ)}},
      {L"\u4e2d\u6587", {Sz(L"\u4e2d\u6587", L"\u4e2d\u6587\u8f6f\u4ef6"), Sz(L"??", L"zwei Fragezeichen")}},
      {L"\U0001F600", {Sz(L"\U0001F600", L"\U0001F600 \u263a")}},
      {L"\u00e9", {Sz(L"Form", L"\u00e9 vorgefertigt")}},
      {L"e\u0301", {Sz(L"Form", L"e\u0301 zusammengesetzt")}},
      {L"\u05e9\u05dc\u05d5\u05dd",
       {Sz(L"\u05e9\u05dc\u05d5\u05dd", L"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd")}},
  };
  return keys;
}

// A REG file's quoted text: backslashes and quotes escaped.
inline std::wstring RegQuoted(std::wstring_view text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'\\' || c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

inline std::wstring RegHex(const std::vector<BYTE>& data) {
  std::wstring out;
  wchar_t byte[4];
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::swprintf(byte, 4, L"%02x", data[i]);
    if (i) out += L',';
    out += byte;
  }
  return out;
}

// The fixture below HKCU\sub: imported at construction, removed with it.
class UnicodeFixture {
 public:
  explicit UnicodeFixture(std::wstring sub) : sub_(std::move(sub)) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, sub_.c_str());
    std::wstring dir(::GetTempPathW(0, nullptr), L'\0');
    dir.resize(::GetTempPathW(static_cast<DWORD>(dir.size()), dir.data()));
    file_ = dir + L"vsk-unicode-" + std::to_wstring(::GetCurrentProcessId()) + L".reg";
    imported_ = WriteFile() && Import();
    ::DeleteFileW(file_.c_str());
  }
  ~UnicodeFixture() { ::RegDeleteTreeW(HKEY_CURRENT_USER, sub_.c_str()); }
  UnicodeFixture(const UnicodeFixture&) = delete;
  UnicodeFixture& operator=(const UnicodeFixture&) = delete;

  bool Imported() const { return imported_; }
  const std::wstring& Sub() const { return sub_; }
  // The path below HKCU of a key of the table.
  std::wstring Sub(const std::wstring& key) const { return key.empty() ? sub_ : sub_ + L"\\" + key; }

 private:
  bool WriteFile() const {
    std::wstring text = L"\xFEFFWindows Registry Editor Version 5.00\r\n";
    for (const FixtureKey& key : UnicodeKeys()) {
      text += L"\r\n[HKEY_CURRENT_USER\\" + Sub(key.name) + L"]\r\n";
      for (const FixtureValue& v : key.values) {
        text += v.name.empty() ? std::wstring(L"@") : RegQuoted(v.name);
        text += L'=';
        if (v.type == REG_SZ) {
          text += RegQuoted(std::wstring(reinterpret_cast<const wchar_t*>(v.data.data()), v.data.size() / 2 - 1));
        } else if (v.type == REG_DWORD) {
          wchar_t number[16];
          std::swprintf(number, 16, L"dword:%08x", v.data[0] | v.data[1] << 8 | v.data[2] << 16 | v.data[3] << 24);
          text += number;
        } else if (v.type == REG_BINARY) {
          text += L"hex:" + RegHex(v.data);
        } else {
          text += L"hex(" + std::to_wstring(v.type) + L"):" + RegHex(v.data);
        }
        text += L"\r\n";
      }
    }
    FILE* f = ::_wfopen(file_.c_str(), L"wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), sizeof(wchar_t), text.size(), f) == text.size();
    return std::fclose(f) == 0 && written;
  }
  bool Import() const {
    std::wstring command = L"regedit.exe /s \"" + file_ + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      return false;
    ::WaitForSingleObject(pi.hProcess, INFINITE);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Sub(UnicodeKeys().back().name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    ::RegCloseKey(key);
    return true;
  }

  std::wstring sub_;
  std::wstring file_;
  bool imported_ = false;
};

}  // namespace vsk::reg::test
