#include "browser/registry/Registry.h"

#include "browser/registry/KeyPath.h"

namespace vsk::reg {
namespace {

// STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS
constexpr std::uint32_t kReadNoNotify = 0x20009;

}  // namespace

TRegistry::TRegistry() : TRegistry(kCurrentUser) {}

TRegistry::TRegistry(Key rootKey) : api_(Api()), rootKey_(rootKey) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(Key rootKey) {
  if (rootKey == rootKey_) return;
  rootKey_ = rootKey;
  CloseKey();
}

Key TRegistry::GetBaseKey(bool relative) const { return currentKey_ && relative ? currentKey_.Get() : rootKey_; }

void TRegistry::CloseKey() {
  currentKey_.Reset();
  currentPath_.clear();
}

bool TRegistry::OpenWith(const std::string& key, bool canCreate, std::uint32_t access) {
  const bool relative = IsRelativePath(key);
  const std::string sub = PathBelowBase(key);
  Key opened = 0;
  Status s;
  if (canCreate && !sub.empty()) {
    std::uint32_t disposition = 0;
    s = api_.CreateKeyEx(GetBaseKey(relative), sub, kOptionNonVolatile, access, &opened, &disposition);
  } else {
    s = api_.OpenKeyEx(GetBaseKey(relative), sub, access, &opened);
  }
  lastError_ = s;
  if (s != kSuccess) return false;
  KeyHandle handle(api_, opened);
  std::string path = JoinedPath(relative && currentKey_, currentPath_, sub);
  CloseKey();
  currentKey_ = std::move(handle);
  currentPath_ = std::move(path);
  return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) { return OpenWith(key, canCreate, kKeyAllAccess); }

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  // The rights shrink from step to step; a handle opened with the last, KEY_QUERY_VALUE, can read
  // values but not list sub keys.
  for (std::uint32_t access : {kKeyRead, kReadNoNotify, kKeyQueryValue})
    if (OpenWith(key, false, access)) return true;
  return false;
}

KeyHandle TRegistry::GetKey(const std::string& key, std::uint32_t access) {
  Key opened = 0;
  lastError_ = api_.OpenKeyEx(GetBaseKey(IsRelativePath(key)), PathBelowBase(key), access, &opened);
  if (lastError_ != kSuccess) return {};
  return KeyHandle(api_, opened);
}

// The handle from GetKey() is a temporary that closes itself right after the test, so the current
// key and path stay as they were.
bool TRegistry::KeyExists(const std::string& key) {
  // A key that refuses KEY_NOTIFY but lets itself be read exists all the same.
  for (std::uint32_t access : {kKeyRead, kReadNoNotify})
    if (GetKey(key, access)) return true;
  return false;
}

std::vector<std::string> TRegistry::GetKeyNames() {
  std::vector<std::string> names;
  if (!currentKey_) return names;
  std::uint32_t count = 0, maxLen = 0;
  // A failed query gives the same empty list as a key without sub keys.
  if (api_.QueryInfoKey(currentKey_.Get(), nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr) != kSuccess)
    return names;
  ReadNames(api_, currentKey_.Get(), true, count, maxLen, names);
  return names;
}

bool TRegistry::DeleteKey(const std::string& key) {
  const std::string sub = PathBelowBase(key);
  // An empty name would delete the open key or the root itself.
  if (sub.empty()) {
    lastError_ = kInvalidParameter;
    return false;
  }
  lastError_ = api_.DeleteKey(GetBaseKey(IsRelativePath(key)), sub);
  return lastError_ == kSuccess;
}

bool TRegistry::DeleteValue(const std::string& name) {
  lastError_ = currentKey_ ? api_.DeleteValue(currentKey_.Get(), name) : kInvalidHandle;
  return lastError_ == kSuccess;
}

}  // namespace vsk::reg
