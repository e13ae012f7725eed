#pragma once
// A key of the real registry for one test, below HKEY_CURRENT_USER: made
// fresh, and removed afterwards with every parent the test had to create,
// so whatever the user had there stays as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "browser/registry/RegistryApi.h"
#include "browser/registry/StringData.h"
#include "browser/registry/Text.h"
#include "browser/settings/SettingsKey.h"

namespace vsk::settings::test {

inline bool KeyExists(const std::string& path) { return static_cast<bool>(OpenUserKey(path, reg::kKeyRead)); }

class ScratchKey {
 public:
  explicit ScratchKey(std::string path) : path_(std::move(path)) {
    for (auto pos = path_.find('\\'); pos != std::string::npos; pos = path_.find('\\', pos + 1))
      if (!KeyExists(path_.substr(0, pos))) created_.push_back(path_.substr(0, pos));
    Remove(path_);
  }
  ~ScratchKey() {
    Remove(path_);
    for (auto it = created_.rbegin(); it != created_.rend(); ++it) reg::Api().DeleteKey(reg::kCurrentUser, *it);
  }
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;

  const std::string& Path() const { return path_; }

  void SetString(const std::string& name, const std::string& text) const {
    SetValue(name, reg::kRegSz, reg::StringData(text));
  }
  void SetValue(const std::string& name, std::uint32_t type, const std::vector<std::uint8_t>& data) const {
    auto key = CreateUserKey(path_);
    reg::Api().SetValueEx(key.Get(), name, type, data.data(), static_cast<std::uint32_t>(data.size()));
  }
  // Names of the values, in the registry's order.
  std::vector<std::string> ValueNames() const {
    std::vector<std::string> names;
    auto key = OpenUserKey(path_, reg::kKeyRead);
    if (!key) return names;
    for (std::uint32_t i = 0;; ++i) {
      char name[256 * kUtf8BytesPerUnit];
      std::uint32_t len = 256;
      if (reg::Api().EnumValue(key.Get(), i, name, &len, nullptr, nullptr, nullptr) != reg::kSuccess) break;
      names.emplace_back(name);
    }
    return names;
  }
  std::string String(const std::string& name) const { return SettingsKey(path_).ReadString(name).value_or("<none>"); }

 private:
  // The key and any sub keys a test made below it.
  static void Remove(const std::string& path) {
    {
      auto key = OpenUserKey(path, reg::kKeyRead);
      if (!key) return;
      std::vector<std::string> subs;
      for (std::uint32_t i = 0;; ++i) {
        char name[257 * kUtf8BytesPerUnit];
        std::uint32_t len = 257;
        if (reg::Api().EnumKeyEx(key.Get(), i, name, &len) != reg::kSuccess) break;
        subs.emplace_back(name);
      }
      for (auto& s : subs) Remove(path + "\\" + s);
    }
    reg::Api().DeleteKey(reg::kCurrentUser, path);
  }

  std::string path_;
  std::vector<std::string> created_;
};

}  // namespace vsk::settings::test
