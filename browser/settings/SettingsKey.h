#pragma once
// The browser's own settings in the current user's registry, through the
// registry layer: the settings root, a key handle that closes itself, and
// typed values of one key with defensive reading (whatever is stored was
// possibly written by someone else and is never trusted as it stands).

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/registry/KeyHandle.h"
#include "browser/registry/RegistryApi.h"

namespace vsk::settings {

// Below HKEY_CURRENT_USER.
inline constexpr const char* kSettingsRoot = "Software\\VOSKARA\\vskRegistryBrowser";
// The sub key of the settings root that keeps the main window's bookmarks
// and its menu check mark.
inline constexpr const char* kSettingsSubKey = "\\Settings";

// The path below HKCU of a key of the settings root; subKey begins with its
// backslash.
inline std::string SettingsKeyPath(std::string_view subKey) { return std::string(kSettingsRoot) + std::string(subKey); }

// Opens an existing key below HKCU with the access given; empty on failure.
reg::KeyHandle OpenUserKey(const std::string& path, std::uint32_t access);
// Creates (or opens) a key below HKCU, non-volatile, full access.
reg::KeyHandle CreateUserKey(const std::string& path);

// A value as stored: its type and its bytes.
struct RawValue {
  std::uint32_t type = reg::kRegNone;
  std::vector<std::uint8_t> data;
};
// Reads a value of an open key whole, whatever its size; nothing when it is
// missing, cannot be read or is larger than `largest` bytes.
std::optional<RawValue> QueryValue(reg::Key key, const std::string& name,
                                   std::uint32_t largest = std::numeric_limits<std::uint32_t>::max());

// Case-insensitive comparison, as the registry compares names.
bool SameText(std::string_view a, std::string_view b);

// "TRUE, YES, Y" and "FALSE, NO, N", letter case ignored, blanks around
// ignored; anything else is no boolean.
std::optional<bool> ParseBool(std::string_view text);

// Named values of one key below HKCU. Writing creates the key; reading a
// missing key or value gives the default. Writes report whether they were
// stored.
class SettingsKey {
 public:
  explicit SettingsKey(std::string path) : path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

  // Integers are REG_DWORD. Reading accepts a REG_DWORD of 4 bytes or a
  // string holding a decimal number; anything else gives def, and a number
  // outside [min, max] is clamped into it.
  bool WriteInt(const std::string& name, int value) const;
  int ReadInt(const std::string& name, int def, int min, int max) const;

  // REG_SZ with its terminating zero (UTF-16, as the registry keeps
  // strings, so what the A functions of other programs stored reads back as
  // they stored it). Reading accepts REG_SZ and REG_EXPAND_SZ (taken as
  // they are) and stops at the first zero.
  bool WriteString(const std::string& name, const std::string& value) const;
  std::optional<std::string> ReadString(const std::string& name) const;

  // Booleans are the strings "TRUE" and "FALSE".
  bool WriteBool(const std::string& name, bool value) const;
  bool ReadBool(const std::string& name, bool def) const;

 private:
  std::string path_;
};

}  // namespace vsk::settings
