#include "browser/settings/BookmarkStore.h"

#include <algorithm>
#include <cstdint>

#include "browser/registry/RegistryApi.h"
#include "browser/registry/StringData.h"
#include "browser/settings/SettingsKey.h"

namespace vsk::settings {
namespace {

std::string ValueName(int n) { return "Key" + std::to_string(n); }

}  // namespace

std::vector<std::string> BookmarkStore::Load() const {
  std::vector<std::string> list;
  reg::KeyHandle key = OpenUserKey(keyPath_, reg::kKeyQueryValue);
  if (!key) return list;
  for (int n = 0; n < kMaxBookmarks; ++n) {
    // The type is not looked at: the data are read as the text of a string.
    const std::optional<RawValue> value = QueryValue(key.Get(), ValueName(n), 2 * kLongestBookmark);
    if (!value) continue;
    // One key, one entry: a path stored again in other letter case (as
    // versions that told only a..z from A..Z did) loads once, the newer one.
    std::string path = reg::TextOfStringData(value->data.data(), value->data.size());
    if (!ContainsPath(list, path)) list.push_back(std::move(path));
  }
  return list;
}

void BookmarkStore::Save(const std::vector<std::string>& list) const {
  reg::KeyHandle key = CreateUserKey(keyPath_);
  if (!key) return;
  int written = 0;
  for (const std::string& path : list) {
    if (written >= kMaxBookmarks) break;
    if (path.empty()) continue;
    const std::vector<std::uint8_t> data = reg::StringData(path);
    if (reg::Api().SetValueEx(key.Get(), ValueName(written), reg::kRegSz, data.data(),
                              static_cast<std::uint32_t>(data.size())) == reg::kSuccess)
      ++written;
  }
  // After three successful writes this removes Key3 to Key7, so a shortened list leaves no old
  // entries behind.
  for (int n = written; n < kMaxBookmarks; ++n) reg::Api().DeleteValue(key.Get(), ValueName(n));
}

bool ContainsPath(const std::vector<std::string>& list, const std::string& path) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& p) { return SameText(p, path); });
}

void UpdateList(std::vector<std::string>& list, const std::string& path, bool remove) {
  auto it = std::find_if(list.begin(), list.end(), [&](const std::string& p) { return SameText(p, path); });
  // path must not refer to an element of list, because the erase shifts the elements before path
  // is inserted.
  if (it != list.end()) list.erase(it);
  if (!remove) list.insert(list.begin(), path);
}

std::string BookmarkCaption(int index, const std::string& path) { return "&" + std::to_string(index) + " " + path; }

std::string PathFromCaption(const std::string& caption) {
  // The first blank is the one after the index, so "&3 Software\My App" gives "Software\My App".
  auto blank = caption.find(' ');
  return blank == std::string::npos ? std::string() : caption.substr(blank + 1);
}

}  // namespace vsk::settings
