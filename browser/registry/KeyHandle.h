#pragma once
// Owns one open registry key and closes it through the registry it came
// from. Predefined roots are never closed: an open of a root with an empty
// sub path gives back the root itself.

#include <utility>

#include "browser/registry/RegistryApi.h"

namespace vsk::reg {

class KeyHandle {
 public:
  KeyHandle() noexcept = default;
  KeyHandle(RegistryApi& api, Key key) noexcept : api_(&api), key_(key) {}
  ~KeyHandle() { Reset(); }
  KeyHandle(KeyHandle&& other) noexcept : api_(other.api_), key_(std::exchange(other.key_, 0)) {}
  KeyHandle& operator=(KeyHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      api_ = other.api_;
      key_ = std::exchange(other.key_, 0);
    }
    return *this;
  }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;

  Key Get() const noexcept { return key_; }
  explicit operator bool() const noexcept { return key_ != 0; }
  // Gives up ownership without closing.
  Key Release() noexcept { return std::exchange(key_, 0); }
  void Reset() noexcept {
    const Key key = std::exchange(key_, 0);
    if (key != 0 && !IsPredefined(key) && api_) api_->CloseKey(key);
  }

 private:
  RegistryApi* api_ = nullptr;
  Key key_ = 0;
};

}  // namespace vsk::reg
