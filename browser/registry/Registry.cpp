#include "browser/registry/Registry.h"

#include <utility>

#include "browser/registry/KeyHandle.h"

namespace vsk::reg {
namespace {

bool IsRelative(const std::string& key) { return key.empty() || key[0] != '\\'; }

// STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS
constexpr std::uint32_t kReadNoNotify = 0x20009;

}  // namespace

TRegistry::TRegistry() : TRegistry(kCurrentUser) {}

TRegistry::TRegistry(Key rootKey) : api_(Api()), rootKey_(rootKey) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(Key rootKey) {
  if (rootKey == rootKey_) return;
  rootKey_ = rootKey;
  CloseKey();
}

Key TRegistry::GetBaseKey(bool relative) const { return currentKey_ != 0 && relative ? currentKey_ : rootKey_; }

void TRegistry::CloseKey() {
  // Taking the handle into a KeyHandle closes it, unless it is a root.
  KeyHandle closing(api_, std::exchange(currentKey_, 0));
  currentPath_.clear();
}

bool TRegistry::OpenWith(const std::string& key, bool canCreate, std::uint32_t access) {
  const bool relative = IsRelative(key);
  const std::string sub = relative ? key : key.substr(1);
  Key opened = 0;
  Status s;
  if (canCreate && !sub.empty()) {
    std::uint32_t disposition = 0;
    s = api_.CreateKeyEx(GetBaseKey(relative), sub, kOptionNonVolatile, access, &opened, &disposition);
  } else {
    s = api_.OpenKeyEx(GetBaseKey(relative), sub, access, &opened);
  }
  if (s != kSuccess) return false;
  std::string path = sub;
  if (relative && currentKey_ != 0 && !currentPath_.empty()) path = sub.empty() ? currentPath_ : currentPath_ + "\\" + sub;
  CloseKey();
  currentKey_ = opened;
  currentPath_ = std::move(path);
  return true;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) { return OpenWith(key, canCreate, kKeyAllAccess); }

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  for (std::uint32_t access : {kKeyRead, kReadNoNotify, kKeyQueryValue})
    if (OpenWith(key, false, access)) return true;
  return false;
}

Key TRegistry::GetKey(const std::string& key, std::uint32_t access) {
  const bool relative = IsRelative(key);
  Key opened = 0;
  if (api_.OpenKeyEx(GetBaseKey(relative), relative ? key : key.substr(1), access, &opened) != kSuccess) return 0;
  return opened;
}

bool TRegistry::KeyExists(const std::string& key) {
  KeyHandle opened(api_, GetKey(key, kKeyRead));
  return static_cast<bool>(opened);
}

std::vector<std::string> TRegistry::GetKeyNames() {
  std::vector<std::string> names;
  if (currentKey_ == 0) return names;
  std::uint32_t count = 0, maxLen = 0;
  if (api_.QueryInfoKey(currentKey_, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr) != kSuccess)
    return names;
  std::string buffer(maxLen + 1, '\0');
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = maxLen + 1;
    if (api_.EnumKeyEx(currentKey_, i, buffer.data(), &len) == kSuccess) names.emplace_back(buffer.c_str());
  }
  return names;
}

bool TRegistry::DeleteKey(const std::string& key) {
  const bool relative = IsRelative(key);
  const std::string sub = relative ? key : key.substr(1);
  // An empty name would delete the open key or the root itself.
  if (sub.empty()) return false;
  return api_.DeleteKey(GetBaseKey(relative), sub) == kSuccess;
}

bool TRegistry::DeleteValue(const std::string& name) {
  return currentKey_ != 0 && api_.DeleteValue(currentKey_, name) == kSuccess;
}

}  // namespace vsk::reg
