#include "reged/win/tests/TestRegistry.h"

#include <stdexcept>

#include "reged/win/WinHandles.h"
#include "reged/win/WinText.h"

namespace vsk::reged::win::test {
namespace {

using UniqueKey = UniqueRegistryKey;

UniqueKey OpenUserKey(const std::string& path, bool create) {
  HKEY key = nullptr;
  LONG result =
      create ? ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
             : ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  if (result != ERROR_SUCCESS) return UniqueKey();
  return UniqueKey(key);
}

}  // namespace

std::string UniqueToken(const char* prefix) {
  static unsigned counter = 0;
  char text[64];
  wsprintfA(text, "%s%lX%lX%u", prefix, ::GetCurrentProcessId(), ::GetTickCount() & 0xFFFFF, ++counter);
  return text;
}

TestTree::TestTree() : name_(UniqueToken("Vt")), subPath_("Software\\vsk-tests\\" + name_) {
  if (!OpenUserKey(subPath_, true)) throw std::runtime_error("cannot create the test key " + subPath_);
}

TestTree::~TestTree() {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, subPath_.c_str());
  ::RegDeleteKeyA(HKEY_CURRENT_USER, subPath_.c_str());
}

void TestTree::Set(const std::string& key, const std::string& name, DWORD type, const std::string& data) {
  UniqueKey handle = OpenUserKey(Path(key), true);
  if (!handle || ::RegSetValueExA(handle.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                  static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
    throw std::runtime_error("cannot set " + Path(key) + "\\" + name);
}

void TestTree::SetWide(const std::string& key, const std::wstring& name, DWORD type, const std::string& data) {
  HKEY handle = nullptr;
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, WideFromAnsi(Path(key)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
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

bool TestTree::HasKey(const std::string& key) const { return static_cast<bool>(OpenUserKey(Path(key), false)); }

std::optional<RegValue> TestTree::Get(const std::string& key, const std::string& name) const {
  return ReadUserValue(Path(key), name);
}

std::optional<RegValue> ReadUserValue(const std::string& key, const std::string& name) {
  UniqueKey handle = OpenUserKey(key, false);
  if (!handle) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExA(handle.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  std::string data(size, '\0');
  if (::RegQueryValueExA(handle.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  data.resize(size);
  return RegValue{type, data};
}

void WriteUserValue(const std::string& key, const std::string& name, const RegValue& value) {
  UniqueKey handle = OpenUserKey(key, true);
  if (handle)
    ::RegSetValueExA(handle.Get(), name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(value.data.data()),
                     static_cast<DWORD>(value.data.size()));
}

void DeleteUserValue(const std::string& key, const std::string& name) {
  ::RegDeleteKeyValueA(HKEY_CURRENT_USER, key.c_str(), name.c_str());
}

}  // namespace vsk::reged::win::test
