/*
 * Creates, fills, reads back and prints registry keys under HKEY_CURRENT_USER for tests. Names and
 * string data come in as UTF-8 and are turned into UTF-16 for the wide registry calls, except in
 * SetWide. A TestTree makes its key under a unique token when constructed and deletes it when
 * destroyed; its other methods put that path before the key they are given. DumpUserTree walks a
 * tree into sorted text and UnicodeRegFile turns REG text into an importable file, both using
 * U+E000 for a lone surrogate.
 */
#include "reged/win/tests/TestRegistry.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "reged/win/WinHandles.h"
#include "reged/win/WinText.h"

namespace vsk::reged::win::test {
namespace {

using UniqueKey = UniqueRegistryKey;

// With create set, missing parent keys are made too and the handle may write; without it the
// handle can only read and a missing key is a failure. Any failure gives an empty handle, which
// callers must test before use.
UniqueKey OpenUserKey(const std::string& path, bool create) {
  HKEY key = nullptr;
  const std::wstring wide = WideFromUtf8(path);
  LONG result =
      create ? ::RegCreateKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
             : ::RegOpenKeyExW(HKEY_CURRENT_USER, wide.c_str(), 0, KEY_READ, &key);
  if (result != ERROR_SUCCESS) return UniqueKey();
  return UniqueKey(key);
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The bytes the registry holds for data as the tests give it: the string
// types as UTF-8 text, the others as their bytes.
std::string RegistryBytes(DWORD type, const std::string& data) {
  return IsString(type) ? BytesOfUtf16(Utf16FromUtf8(data)) : data;
}

bool SetValue(HKEY key, const std::string& name, DWORD type, const std::string& data) {
  const std::string bytes = RegistryBytes(type, data);
  // The size is in bytes and is taken after the conversion, so for a string type it is not the
  // length of data.
  return ::RegSetValueExW(key, WideFromUtf8(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                          static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

}  // namespace

// The digits have fixed widths of 8, 5 and 4. With prefix "Vt", process id 0x1A2C and start
// 0x3F0B7, the first token is "Vt00001A2C3F0B70001". The buffer leaves room for a prefix of 46
// characters; a longer one would cut digits off the end.
std::string UniqueToken(const char* prefix) {
  static unsigned counter = 0;
  // Read once for the process and masked to 20 bits, so it fits its five digits. Later calls
  // differ by the counter alone.
  static const unsigned long start = ::GetTickCount() & 0xFFFFF;
  char text[64];
  std::snprintf(text, sizeof text, "%s%08lX%05lX%04X", prefix, ::GetCurrentProcessId(), start, ++counter & 0xFFFF);
  return text;
}

namespace {

// A name or path as the dump writes it: UTF-8, with backslashes, quotes and
// control characters escaped so that no name can pass for another.
std::string DumpText(std::wstring_view name, bool isPath) {
  // In a path, backslashes and quotes stay as they are, because backslashes part the keys there.
  // In a value name they are escaped: a"b becomes a\x22b.
  std::wstring escaped;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
    // A proper pair is copied whole and the second half skipped; otherwise the next round would
    // take that half for a lone surrogate.
    if (high && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      escaped += c;
      escaped += name[++i];
      continue;
    }
    // A lone surrogate, which no UTF-8 text holds, as the trees write it.
    if (high || low) {
      escaped += L'\xE000';
      continue;
    }
    // Escaping control characters keeps each dump entry on one line: a line feed in a name comes
    // out as \x0A. The four characters and the terminator fit in hex.
    if (c < 0x20 || (!isPath && (c == L'\\' || c == L'"'))) {
      wchar_t hex[8];
      wsprintfW(hex, L"\\x%02X", static_cast<unsigned>(c));
      escaped += hex;
    } else {
      escaped += c;
    }
  }
  return Utf8FromWide(escaped);
}

// Ignores case, as the registry does. It is true only for strictly less, which std::sort requires.
bool RegistryOrder(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_LESS_THAN;
}

// The name stays in UTF-16 until after sorting, so escapes do not affect the order.
struct WideValue {
  std::wstring name;
  DWORD type;
  std::string data;
};

// Writes the key's line, then its values, then each child by recursion, so a parent comes before
// everything below it. A failed read throws, so a partial dump is never returned as a whole one.
void DumpKey(HKEY key, const std::wstring& path, std::string& out) {
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName, &maxData,
                         nullptr, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot read a key of the test tree");
  out += "[" + DumpText(path, true) + "]\n";
  // By the counts the key gave (some keys never answer "no more items");
  // the sizes are those of the longest name and data, without terminator.
  std::vector<WideValue> read;
  for (DWORD i = 0; i < values; ++i) {
    // The buffers are made afresh for each value because the call overwrites both sizes. The name
    // size goes in as characters with room for the terminator and comes back without it; the data
    // size is in bytes.
    std::wstring name(static_cast<std::size_t>(maxName) + 1, L'\0');
    std::string data(std::max<DWORD>(maxData, 1), '\0');
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD dataSize = static_cast<DWORD>(data.size());
    DWORD type = 0;
    if (::RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                        &dataSize) != ERROR_SUCCESS)
      throw std::runtime_error("cannot read a value of the test tree");
    read.push_back({name.substr(0, nameSize), type, data.substr(0, dataSize)});
  }
  std::sort(read.begin(), read.end(),
            [](const WideValue& a, const WideValue& b) { return RegistryOrder(a.name, b.name); });
  static const char* digits = "0123456789abcdef";
  for (const WideValue& v : read) {
    char head[32];
    // Even strings are written as numbered hex, so the dump shows the exact bytes, terminators
    // included. A REG_SZ holding "A" and its terminator gives =hex(1):41,00,00,00.
    std::snprintf(head, sizeof head, "=hex(%lx):", v.type);
    // The value without a name is the key's default value, which REG text writes as @ without
    // quotes.
    out += v.name.empty() ? "@" : "\"" + DumpText(v.name, false) + "\"";
    out += head;
    for (std::size_t i = 0; i < v.data.size(); ++i) {
      const auto b = static_cast<unsigned char>(v.data[i]);
      if (i != 0) out += ',';
      out += digits[b >> 4];
      out += digits[b & 15];
    }
    out += "\n";
  }
  std::vector<std::wstring> children;
  for (DWORD i = 0; i < subKeys; ++i) {
    std::wstring name(static_cast<std::size_t>(maxSubKey) + 1, L'\0');
    DWORD nameSize = static_cast<DWORD>(name.size());
    if (::RegEnumKeyExW(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      throw std::runtime_error("cannot read a sub key of the test tree");
    children.push_back(name.substr(0, nameSize));
  }
  std::sort(children.begin(), children.end(), RegistryOrder);
  for (const std::wstring& child : children) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(key, child.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
      throw std::runtime_error("cannot open a sub key of the test tree");
    UniqueKey owner(opened);
    // The top has an empty path, so its child "a" becomes "a" and not "\a"; a child "b" below that
    // becomes "a\b".
    DumpKey(opened, path.empty() ? child : path + L"\\" + child, out);
  }
}

}  // namespace

std::string DumpUserTree(const std::string& subPath) {
  HKEY opened = nullptr;
  // A key that cannot be opened gives an empty string, while an existing key with nothing in it
  // gives "[]" and a line feed, so a test can tell them apart.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(subPath).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return {};
  UniqueKey key(opened);
  std::string out;
  DumpKey(key.Get(), L"", out);
  return out;
}

// subPath_ is built from name_, so name_ must stay declared before it in the class: members are
// initialised in the order of declaration.
TestTree::TestTree() : name_(UniqueToken("Vt")), subPath_("Software\\vsk-tests\\" + name_) {
  if (!OpenUserKey(subPath_, true)) throw std::runtime_error("cannot create the test key " + subPath_);
}

// Results are ignored, as a destructor should not throw. Only this tree is deleted; the parent key
// vsk-tests, which other trees may share, stays.
TestTree::~TestTree() {
  ::RegDeleteTreeW(HKEY_CURRENT_USER, WideFromUtf8(subPath_).c_str());
  ::RegDeleteKeyW(HKEY_CURRENT_USER, WideFromUtf8(subPath_).c_str());
}

void TestTree::Set(const std::string& key, const std::string& name, DWORD type, const std::string& data) {
  UniqueKey handle = OpenUserKey(Path(key), true);
  if (!handle || !SetValue(handle.Get(), name, type, data))
    throw std::runtime_error("cannot set " + Path(key) + "\\" + name);
}

// Takes the bytes unconverted, so a test can store string data that Set could not express, such as
// an odd number of bytes, or a name with a lone surrogate.
void TestTree::SetWide(const std::string& key, const std::wstring& name, DWORD type, const std::string& data) {
  HKEY handle = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(Path(key)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
    throw std::runtime_error("cannot create " + Path(key));
  UniqueKey owner(handle);
  if (::RegSetValueExW(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
    throw std::runtime_error("cannot set a value in " + Path(key));
}

void TestTree::MakeKey(const std::string& key) {
  if (!OpenUserKey(Path(key), true)) throw std::runtime_error("cannot create " + Path(key));
}

// Opens without creating, so asking does not make the key.
bool TestTree::HasKey(const std::string& key) const { return static_cast<bool>(OpenUserKey(Path(key), false)); }

std::optional<RegValue> TestTree::Get(const std::string& key, const std::string& name) const {
  return ReadUserValue(Path(key), name);
}

std::string UnicodeRegFile(const std::string& tree, const std::string& rootPath) {
  std::string text = "Windows Registry Editor Version 5.00\r\n";
  // Each round takes one line and steps past its line feed. A last line without one still counts.
  for (std::size_t pos = 0; pos < tree.size();) {
    std::size_t end = tree.find('\n', pos);
    if (end == std::string::npos) end = tree.size();
    const std::string line = tree.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line[0] == '[') {
      // Drops the first and last characters, so the closing bracket must end the line. With
      // rootPath "HKEY_CURRENT_USER\T", "[a]" becomes "[HKEY_CURRENT_USER\T\a]" and "[]" becomes
      // the root itself.
      const std::string rel = line.substr(1, line.size() - 2);
      text += "\r\n[" + rootPath + (rel.empty() ? "" : "\\" + rel) + "]\r\n";
    } else {
      text += line + "\r\n";
    }
  }
  // The surrogates can be put in only after this conversion, since the UTF-8 text cannot carry
  // them.
  std::wstring wide = WideFromUtf8(text);
  // U+E000 stands for a lone surrogate, which no UTF-8 text holds.
  for (wchar_t& c : wide)
    if (c == 0xE000) c = 0xDC01;
  std::string bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  // A closing line end in UTF-16. The explicit count of 4 is needed because the text holds null
  // bytes, at which a plain C string would end.
  return bytes + std::string("\r\0\n\0", 4);
}

// Gives nothing when the key or value is missing or cannot be read. String types come back as
// UTF-8, the form WriteUserValue takes, so a value read here can be written back later.
std::optional<RegValue> ReadUserValue(const std::string& key, const std::string& name) {
  UniqueKey handle = OpenUserKey(key, false);
  if (!handle) return std::nullopt;
  const std::wstring wideName = WideFromUtf8(name);
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer the call only reports the size in bytes, which the second call then needs.
  if (::RegQueryValueExW(handle.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::string data(size, '\0');
  if (::RegQueryValueExW(handle.Get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &size) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  if (IsString(type)) data = Utf8FromUtf16(Utf16OfBytes(data));
  return RegValue{type, data};
}

// Makes the key when it is missing. Unlike TestTree::Set it does not throw or report a failure.
void WriteUserValue(const std::string& key, const std::string& name, const RegValue& value) {
  UniqueKey handle = OpenUserKey(key, true);
  if (handle) SetValue(handle.Get(), name, value.type, value.data);
}

void DeleteUserValue(const std::string& key, const std::string& name) {
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, WideFromUtf8(key).c_str(), WideFromUtf8(name).c_str());
}

}  // namespace vsk::reged::win::test
