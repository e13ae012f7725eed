/*
 * Keeps one registry key open together with its path text, lists the names below it and reads or
 * writes integer values in it. Both opens work out the base key and sub path first, and only a
 * successful one hands its handle to ChangeKey(), which replaces key and path together. Integers
 * go through GetData() and PutData() as four bytes, lowest first, and a refused call or a wrong
 * type becomes an ERegistryException. The data methods work on the open key, so an open has to
 * come before them.
 */
#include "browser/registry/NTReg.h"

#include "browser/registry/DwordBytes.h"
#include "browser/registry/KeyPath.h"
#include "browser/registry/ReadingOpen.h"

namespace vsk::reg {

namespace {

std::string Quoted(const char* format, const std::string& name) {
  // The formats hold one %s between single quotes.
  std::string text(format);
  const std::size_t at = text.find("%s");
  return text.replace(at, 2, name);
}

}  // namespace

TNTRegistry::TNTRegistry() : api_(Api()) {}

TNTRegistry::~TNTRegistry() = default;

bool TNTRegistry::IsRelative(const std::string& key) { return IsRelativePath(key); }

Key TNTRegistry::GetBaseKey(bool relative) const { return currentKey_ && relative ? currentKey_.Get() : rootKey_; }

// path must not refer to currentPath_, which CloseKey() clears before the copy; the callers pass
// the fresh string from JoinedPath().
void TNTRegistry::ChangeKey(KeyHandle handle, const std::string& path) {
  CloseKey();
  currentKey_ = std::move(handle);
  currentPath_ = path;
}

void TNTRegistry::CloseKey() {
  currentKey_.Reset();
  currentPath_.clear();
}

void TNTRegistry::SetRootKey(Key rootKey) {
  if (rootKey == rootKey_) return;
  rootKey_ = rootKey;
  CloseKey();
}

bool TNTRegistry::OpenKeyBackupMode(const std::string& key) {
  const bool relative = IsRelative(key);
  const std::string sub = PathBelowBase(key);
  Key opened = 0;
  if (OpenKeyToRead(api_, GetBaseKey(relative), sub, &opened, {kKeyAllAccess, kKeyReadWriteCreate}) != kSuccess)
    return false;
  KeyHandle handle(api_, opened);
  // JoinedPath() runs before ChangeKey() closes the old key, so it still sees the old path: with
  // Software open, Vendor gives Software\Vendor, while \Vendor gives Vendor.
  ChangeKey(std::move(handle), JoinedPath(relative && currentKey_, currentPath_, sub));
  return true;
}

bool TNTRegistry::OpenKey(const std::string& key, bool canCreate) {
  const bool relative = IsRelative(key);
  const std::string sub = PathBelowBase(key);
  const Key base = GetBaseKey(relative);
  Key opened = 0;
  Status s;
  // An empty sub path means the base key itself, so there is nothing to create and the plain open
  // below handles it.
  if (canCreate && !sub.empty()) {
    std::uint32_t disposition = 0;
    s = api_.CreateKeyEx(base, sub, kOptionNonVolatile, kKeyAllAccess, &opened, &disposition);
    if (s != kSuccess) s = api_.CreateKeyEx(base, sub, kOptionNonVolatile, kKeyReadWriteCreate, &opened, &disposition);
  } else {
    s = api_.OpenKeyEx(base, sub, kKeyAllAccess, &opened);
    if (s != kSuccess) s = api_.OpenKeyEx(base, sub, kKeyReadWriteCreate, &opened);
    // Only this branch falls back to read rights, so a true result doesn't promise that later
    // writes succeed.
    if (s != kSuccess) s = api_.OpenKeyEx(base, sub, kKeyRead, &opened);
  }
  if (s != kSuccess) return false;
  KeyHandle handle(api_, opened);
  ChangeKey(std::move(handle), JoinedPath(relative && currentKey_, currentPath_, sub));
  return true;
}

bool TNTRegistry::GetKeyInfo(TNTKeyInfo& info) {
  info = TNTKeyInfo{};
  if (!currentKey_) return false;
  return api_.QueryInfoKey(currentKey_.Get(), nullptr, nullptr, &info.NumSubKeys, &info.MaxSubKeyLen, nullptr,
                           &info.NumValues, &info.MaxValueLen, &info.MaxDataLen, nullptr, &info.FileTime) == kSuccess;
}

void TNTRegistry::ReadNames(bool keys, std::vector<std::string>& strings) {
  strings.clear();
  TNTKeyInfo info;
  if (!GetKeyInfo(info)) return;
  // The reg:: is needed, as the member of the same name hides the namespace's function.
  reg::ReadNames(api_, currentKey_.Get(), keys, keys ? info.NumSubKeys : info.NumValues,
                 keys ? info.MaxSubKeyLen : info.MaxValueLen, strings);
}

void TNTRegistry::GetKeyNames(std::vector<std::string>& strings) { ReadNames(true, strings); }

void TNTRegistry::GetValueNames(std::vector<std::string>& strings) { ReadNames(false, strings); }

TDataKind TNTRegistry::DataTypeToKind(std::uint32_t type) {
  switch (type) {
    case kRegSz:
      return dkString;
    case kRegExpandSz:
      return dkExpandString;
    case kRegDword:
      return dkInteger;
    case kRegBinary:
      return dkBinary;
    default:
      return dkUnknown;
  }
}

std::uint32_t TNTRegistry::KindToDataType(TDataKind kind) {
  switch (kind) {
    case dkString:
      return kRegSz;
    case dkExpandString:
      return kRegExpandSz;
    case dkInteger:
      return kRegDword;
    case dkBinary:
      return kRegBinary;
    // A type without a kind of its own doesn't survive the round trip: REG_MULTI_SZ reads as
    // dkUnknown, and dkUnknown writes as REG_NONE.
    default:
      return kRegNone;
  }
}

bool TNTRegistry::GetDataInfo(const std::string& name, TNTDataInfo& info) {
  info = TNTDataInfo{};
  std::uint32_t type = 0;
  if (api_.QueryValueEx(currentKey_.Get(), name, &type, nullptr, &info.DataSize) != kSuccess) return false;
  info.DataKind = DataTypeToKind(type);
  return true;
}

bool TNTRegistry::ValueExists(const std::string& name) {
  TNTDataInfo info;
  return GetDataInfo(name, info);
}

TDataKind TNTRegistry::GetData(const std::string& name, std::uint8_t* buffer, std::uint32_t size) {
  std::uint32_t type = 0;
  std::uint32_t len = size;
  // len goes in as the buffer's size. RegQueryValueEx fails when the data is longer, so a long
  // string read as an integer ends here and not at the type check in ReadInteger().
  if (api_.QueryValueEx(currentKey_.Get(), name, &type, buffer, &len) != kSuccess)
    throw ERegistryException(Quoted("Failed to get data for '%s'", name));
  return DataTypeToKind(type);
}

void TNTRegistry::PutData(const std::string& name, const std::uint8_t* buffer, TDataKind kind, std::uint32_t size) {
  if (api_.SetValueEx(currentKey_.Get(), name, KindToDataType(kind), buffer, size) != kSuccess)
    throw ERegistryException(Quoted("Failed to set data for '%s'", name));
}

std::int32_t TNTRegistry::ReadInteger(const std::string& name) {
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  if (GetData(name, bytes, sizeof bytes) != dkInteger)
    throw ERegistryException(Quoted("Invalid data type for '%s'", name));
  // Bytes the registry didn't fill are still zero, so all four can be decoded: 2C 01 00 00 gives
  // 300.
  return static_cast<std::int32_t>(DwordFromBytes(bytes, sizeof bytes));
}

void TNTRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  // The unsigned cast keeps the bit pattern, so -1 is stored as FF FF FF FF and ReadInteger()
  // gives -1 back.
  const auto bytes = DwordBytes(static_cast<std::uint32_t>(value));
  PutData(name, bytes.data(), dkInteger, static_cast<std::uint32_t>(bytes.size()));
}

bool TNTRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

void TNTRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

}  // namespace vsk::reg
