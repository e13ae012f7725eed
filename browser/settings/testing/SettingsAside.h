#pragma once
// Keeps the browser's settings key of the real registry out of the way of a
// test and puts it back afterwards: the windows read and write it.

#include <windows.h>

#include <string>
#include <string_view>

#include "browser/settings/SettingsKey.h"

namespace vsk::settings::test {

class SettingsAside {
 public:
  // aside: where the settings wait meanwhile, below HKEY_CURRENT_USER.
  explicit SettingsAside(const std::string& aside) : aside_(Wide(aside)) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, aside_.c_str());
    HKEY from = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, browserKey_.c_str(), 0, KEY_READ, &from) == ERROR_SUCCESS) {
      HKEY to = nullptr;
      ::RegCreateKeyExW(HKEY_CURRENT_USER, aside_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr);
      had_ = ::RegCopyTreeW(from, nullptr, to) == ERROR_SUCCESS;
      ::RegCloseKey(to);
      ::RegCloseKey(from);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, browserKey_.c_str());
  }
  ~SettingsAside() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, browserKey_.c_str());
    if (had_) {
      HKEY from = nullptr, to = nullptr;
      ::RegOpenKeyExW(HKEY_CURRENT_USER, aside_.c_str(), 0, KEY_READ, &from);
      ::RegCreateKeyExW(HKEY_CURRENT_USER, browserKey_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr);
      ::RegCopyTreeW(from, nullptr, to);
      ::RegCloseKey(to);
      ::RegCloseKey(from);
    }
    ::RegDeleteTreeW(HKEY_CURRENT_USER, aside_.c_str());
  }
  SettingsAside(const SettingsAside&) = delete;
  SettingsAside& operator=(const SettingsAside&) = delete;

  static std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

 private:
  const std::wstring browserKey_ = Wide(kSettingsRoot);
  std::wstring aside_;
  bool had_ = false;
};

}  // namespace vsk::settings::test
