#pragma once
// Keeps the browser's settings key of the real registry out of the way of a
// test and puts it back afterwards: the windows read and write it.

#include <windows.h>

#include <string>
#include <utility>

#include "browser/settings/SettingsKey.h"

namespace vsk::settings::test {

class SettingsAside {
 public:
  // aside: where the settings wait meanwhile, below HKEY_CURRENT_USER.
  explicit SettingsAside(std::string aside) : aside_(std::move(aside)) {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, aside_.c_str());
    HKEY from = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kBrowserKey, 0, KEY_READ, &from) == ERROR_SUCCESS) {
      HKEY to = nullptr;
      ::RegCreateKeyExA(HKEY_CURRENT_USER, aside_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr);
      had_ = ::RegCopyTreeA(from, nullptr, to) == ERROR_SUCCESS;
      ::RegCloseKey(to);
      ::RegCloseKey(from);
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kBrowserKey);
  }
  ~SettingsAside() {
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kBrowserKey);
    if (had_) {
      HKEY from = nullptr, to = nullptr;
      ::RegOpenKeyExA(HKEY_CURRENT_USER, aside_.c_str(), 0, KEY_READ, &from);
      ::RegCreateKeyExA(HKEY_CURRENT_USER, kBrowserKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &to, nullptr);
      ::RegCopyTreeA(from, nullptr, to);
      ::RegCloseKey(to);
      ::RegCloseKey(from);
    }
    ::RegDeleteTreeA(HKEY_CURRENT_USER, aside_.c_str());
  }
  SettingsAside(const SettingsAside&) = delete;
  SettingsAside& operator=(const SettingsAside&) = delete;

  static constexpr const char* kBrowserKey = kSettingsRoot;

 private:
  std::string aside_;
  bool had_ = false;
};

}  // namespace vsk::settings::test
