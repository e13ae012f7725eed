/*
 * Reads and writes typed values below HKEY_CURRENT_USER. Each SettingsKey method opens or creates
 * its key, does one query or write and lets the handle close again, so no handle is held between
 * calls. Reads pass through QueryValue for the raw bytes and are then checked by type, while
 * writes end in Set. Booleans take the string path and add ParseBool on top.
 */
#include "browser/settings/SettingsKey.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "browser/registry/DwordBytes.h"
#include "browser/registry/StringData.h"
#include "browser/registry/Text.h"

namespace vsk::settings {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<RawValue> Query(const std::string& path, const std::string& name) {
  reg::KeyHandle key = OpenUserKey(path, reg::kKeyQueryValue);
  if (!key) return std::nullopt;
  return QueryValue(key.Get(), name);
}

// Success needs both steps, the key created or opened and the value written; callers get one bool
// for the two.
bool Set(const std::string& path, const std::string& name, std::uint32_t type, const std::uint8_t* data,
         std::uint32_t size) {
  reg::KeyHandle key = CreateUserKey(path);
  if (!key) return false;
  return reg::Api().SetValueEx(key.Get(), name, type, data, size) == reg::kSuccess;
}

std::string TextOf(const RawValue& v) { return reg::TextOfStringData(v.data.data(), v.data.size()); }

}  // namespace

// Size first, then exactly that many bytes; a value that grows in between
// is read again.
std::optional<RawValue> QueryValue(reg::Key key, const std::string& name, std::uint32_t largest) {
  // Each round asks for the size afresh and checks it against largest again. A value that outgrows
  // its buffer three times in a row is given up as unreadable.
  for (int attempt = 0; attempt < 3; ++attempt) {
    RawValue v;
    std::uint32_t size = 0;
    if (reg::Api().QueryValueEx(key, name, &v.type, nullptr, &size) != reg::kSuccess || size > largest)
      return std::nullopt;
    v.data.resize(size);
    std::uint32_t got = size;
    reg::Status s = reg::Api().QueryValueEx(key, name, &v.type, size ? v.data.data() : nullptr, &got);
    if (s == reg::kMoreData) continue;
    if (s != reg::kSuccess) return std::nullopt;
    // The value may have shrunk since the size was asked, so the buffer is cut to the bytes really
    // delivered.
    v.data.resize(got);
    return v;
  }
  return std::nullopt;
}

reg::KeyHandle OpenUserKey(const std::string& path, std::uint32_t access) {
  reg::Key key = 0;
  if (reg::Api().OpenKeyEx(reg::kCurrentUser, path, access, &key) != reg::kSuccess) return {};
  return reg::KeyHandle(reg::Api(), key);
}

reg::KeyHandle CreateUserKey(const std::string& path) {
  reg::Key key = 0;
  std::uint32_t disposition = 0;
  if (reg::Api().CreateKeyEx(reg::kCurrentUser, path, reg::kOptionNonVolatile, reg::kKeyAllAccess, &key,
                             &disposition) != reg::kSuccess)
    return {};
  return reg::KeyHandle(reg::Api(), key);
}

bool SameText(std::string_view a, std::string_view b) { return SameFolded(a, b); }

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  for (const char* t : {"TRUE", "YES", "Y"})
    if (SameText(text, t)) return true;
  for (const char* f : {"FALSE", "NO", "N"})
    if (SameText(text, f)) return false;
  // Nothing is distinct from false here, which lets ReadBool fall back to its default for a text
  // such as "maybe".
  return std::nullopt;
}

bool SettingsKey::WriteInt(const std::string& name, int value) const {
  const auto bytes = reg::DwordBytes(static_cast<std::uint32_t>(value));
  return Set(path_, name, reg::kRegDword, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

int SettingsKey::ReadInt(const std::string& name, int def, int min, int max) const {
  auto v = Query(path_, name);
  if (!v) return def;
  long long n = 0;
  if (v->type == reg::kRegDword && v->data.size() == 4) {
    // The cast to a signed type restores negative numbers: -1 is written as 0xFFFFFFFF and would
    // otherwise read as 4294967295.
    n = static_cast<std::int32_t>(reg::DwordFromBytes(v->data.data(), v->data.size()));
  } else if (v->type == reg::kRegSz || v->type == reg::kRegExpandSz) {
    std::string text = TextOf(*v);
    std::string_view t = Trim(text);
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The number must fill the whole trimmed text, so "12px" gives def. Text beyond 64 bits also
    // gives def, whereas 5000000000 still parses and is clamped to max below.
    if (ec != std::errc() || end != t.data() + t.size() || t.empty()) return def;
  } else {
    return def;
  }
  // Comparing while n is still 64 bits wide makes the final cast lossless. def is returned as
  // given and never clamped, so callers may pass one outside the range.
  if (n < min) return min;
  if (n > max) return max;
  return static_cast<int>(n);
}

bool SettingsKey::WriteString(const std::string& name, const std::string& value) const {
  const std::vector<std::uint8_t> data = reg::StringData(value);
  return Set(path_, name, reg::kRegSz, data.data(), static_cast<std::uint32_t>(data.size()));
}

std::optional<std::string> SettingsKey::ReadString(const std::string& name) const {
  auto v = Query(path_, name);
  // A value of another type is treated like a missing one, so a REG_DWORD never reads as text or,
  // through ReadBool, as a boolean.
  if (!v || (v->type != reg::kRegSz && v->type != reg::kRegExpandSz)) return std::nullopt;
  return TextOf(*v);
}

bool SettingsKey::WriteBool(const std::string& name, bool value) const {
  return WriteString(name, value ? "TRUE" : "FALSE");
}

bool SettingsKey::ReadBool(const std::string& name, bool def) const {
  auto text = ReadString(name);
  if (!text) return def;
  return ParseBool(*text).value_or(def);
}

}  // namespace vsk::settings
