#pragma once
// The small accessor through which the browser lists key and value names
// and keeps integer settings. Every open falls back to smaller rights when
// full access is refused, and keys can be opened with backup semantics, so
// that keys which refuse writing (or, with the privileges, reading) can
// still be read. Short-lived and used by one thread.

#include <cstdint>
#include <string>
#include <vector>

#include "browser/registry/KeyHandle.h"
#include "browser/registry/RegistryApi.h"
#include "browser/registry/RegistryError.h"

namespace vsk::reg {

struct TNTKeyInfo {
  std::uint32_t NumSubKeys = 0;
  std::uint32_t MaxSubKeyLen = 0;
  std::uint32_t NumValues = 0;
  std::uint32_t MaxValueLen = 0;
  std::uint32_t MaxDataLen = 0;
  ::vsk::reg::FileTime FileTime;
};

enum TDataKind : std::uint8_t { dkUnknown = 0, dkString = 1, dkExpandString = 2, dkInteger = 3, dkBinary = 4 };

struct TNTDataInfo {
  TDataKind DataKind = dkUnknown;
  std::uint32_t DataSize = 0;
};

class TNTRegistry {
 public:
  TNTRegistry();  // root HKEY_CURRENT_USER, no key open
  ~TNTRegistry();
  TNTRegistry(const TNTRegistry&) = delete;
  TNTRegistry& operator=(const TNTRegistry&) = delete;

  Key CurrentKey() const { return currentKey_.Get(); }
  Key RootKey() const { return rootKey_; }
  const std::string& CurrentPath() const { return currentPath_; }

  // Another root closes the open key; the same root keeps it.
  void SetRootKey(Key rootKey);
  // Paths are relative to the open key, or to the root when they begin with
  // a backslash or no key is open. Failure leaves the open key as it was.
  bool OpenKey(const std::string& key, bool canCreate);
  // For reading, with backup semantics where the key's rights refuse an
  // ordinary open; a missing key stays missing (false), nothing is created.
  bool OpenKeyBackupMode(const std::string& key);
  void CloseKey();

  // Name lengths in characters as the registry counts them.
  bool GetKeyInfo(TNTKeyInfo& info);
  // Names in the registry's index order; empty without an open key.
  void GetKeyNames(std::vector<std::string>& strings);
  void GetValueNames(std::vector<std::string>& strings);
  bool GetDataInfo(const std::string& name, TNTDataInfo& info);
  bool ValueExists(const std::string& name);

  // Raise ERegistryException: "Failed to get data for '%s'",
  // "Invalid data type for '%s'", "Failed to set data for '%s'".
  std::int32_t ReadInteger(const std::string& name);
  void WriteInteger(const std::string& name, std::int32_t value);
  bool ReadBool(const std::string& name);
  void WriteBool(const std::string& name, bool value);

  static bool IsRelative(const std::string& key);
  static TDataKind DataTypeToKind(std::uint32_t type);
  static std::uint32_t KindToDataType(TDataKind kind);

 private:
  Key GetBaseKey(bool relative) const;
  void ChangeKey(KeyHandle handle, const std::string& path);
  TDataKind GetData(const std::string& name, std::uint8_t* buffer, std::uint32_t size);
  void PutData(const std::string& name, const std::uint8_t* buffer, TDataKind kind, std::uint32_t size);
  void ReadNames(bool keys, std::vector<std::string>& strings);

  RegistryApi& api_;
  KeyHandle currentKey_;
  Key rootKey_ = kCurrentUser;
  std::string currentPath_;
};

}  // namespace vsk::reg
