#pragma once
// The bookmark list and its storage, without the menu: at most eight key
// paths, most recent first, kept as the REG_SZ values Key0..Key7 of one key
// below HKEY_CURRENT_USER. Other values of that key are left alone.

#include <string>
#include <vector>

namespace vsk::settings {

inline constexpr int kMaxBookmarks = 8;
// The longest bookmark read, in characters with its zero: the longest path a
// key can have, 512 levels of names of up to 256 characters. A stored value
// larger than that is no key path and is skipped at load.
inline constexpr unsigned kLongestBookmark = 512 * 257 + 8;

class BookmarkStore {
 public:
  // keyPath: the storage key below HKCU.
  explicit BookmarkStore(std::string keyPath) : keyPath_(std::move(keyPath)) {}
  const std::string& KeyPath() const { return keyPath_; }

  // Key0..Key7 in order, each read whole as text; missing values, values
  // longer than kLongestBookmark and paths listed already (letter case
  // ignored) are skipped. A key that cannot be opened gives nothing.
  std::vector<std::string> Load() const;
  // Writes the non-empty entries as Key0, Key1, ... (a failed write is not
  // counted, so the next entry takes its name), at most eight, then
  // deletes the Key values above the last one written. Nothing happens
  // when the key cannot be created.
  void Save(const std::vector<std::string>& list) const;

 private:
  std::string keyPath_;
};

// Letter case ignored, as the registry compares paths.
bool ContainsPath(const std::vector<std::string>& list, const std::string& path);
// Drops an entry equal to path (case ignored); unless remove, puts path
// first, in the letter case given.
void UpdateList(std::vector<std::string>& list, const std::string& path, bool remove);
// The menu caption of the entry at position index: "&<index> <path>".
std::string BookmarkCaption(int index, const std::string& path);
// The path part of such a caption: everything after its first blank.
std::string PathFromCaption(const std::string& caption);

}  // namespace vsk::settings
