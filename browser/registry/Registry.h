#pragma once
// A small registry class with ordinary access rights: root key, open and
// close, read-only open, key existence, sub key names, and deleting keys
// and values. The search accessor derives from it; the browser deletes keys
// and values through it.

#include <string>
#include <vector>

#include "browser/registry/KeyHandle.h"
#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

class TRegistry {
 public:
  TRegistry();  // root HKEY_CURRENT_USER, no key open
  explicit TRegistry(Key rootKey);
  virtual ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  Key RootKey() const { return rootKey_; }
  // Another root closes the open key.
  void SetRootKey(Key rootKey);
  Key CurrentKey() const { return currentKey_.Get(); }
  const std::string& CurrentPath() const { return currentPath_; }

  // Paths are relative to the open key, or to the root when they begin
  // with a backslash or no key is open.
  bool OpenKey(const std::string& key, bool canCreate);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  // Sub key names of the open key, in the registry's order.
  std::vector<std::string> GetKeyNames();
  // Deletes a key (relative as for OpenKey) that has no sub keys.
  bool DeleteKey(const std::string& key);
  bool DeleteValue(const std::string& name);
  // The registry's code for the last open, existence check or deletion:
  // kSuccess, or why it failed.
  Status LastError() const { return lastError_; }

 private:
  Key GetBaseKey(bool relative) const;
  // Opens key (relative as for OpenKey) with access; empty on failure.
  KeyHandle GetKey(const std::string& key, std::uint32_t access);
  bool OpenWith(const std::string& key, bool canCreate, std::uint32_t access);

  RegistryApi& api_;  // the registry this accessor was made on
  Key rootKey_;
  KeyHandle currentKey_;
  std::string currentPath_;
  Status lastError_ = kSuccess;
};

}  // namespace vsk::reg
