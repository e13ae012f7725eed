#pragma once
// TajRecentKeys: the bookmark list of the browser (at most eight key paths,
// most recent first), kept in the registry as Key0..Key7 and shown as the
// numbered entries of the "&Lesezeichen" pop-up menu. The pop-up stands in
// the menu bar, before the item insertBeforeCommand, while the list has
// entries, and is taken out of the bar while it is empty (Win32 menus have
// no hidden items). A picked entry hands its path to FOnNavigate.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/settings/BookmarkStore.h"
#include "browser/winbase/WinHandles.h"

namespace vsk::settings {

class TajAlterMenu;

class TajRecentKeys {
 public:
  // Command ids of the entries: kFirstCommand + position.
  static constexpr UINT kFirstCommand = 40100;

  // owner: the window that gets the menu's WM_COMMAND and whose menu bar is
  // rebuilt. menuBar and bookmarksPopup belong to the owner (the pop-up may
  // or may not stand in the bar yet); subKey is appended to the settings
  // root, "\\Settings" for the main window. Loads the list.
  TajRecentKeys(HWND owner, HMENU menuBar, HMENU bookmarksPopup, UINT insertBeforeCommand, TajAlterMenu* alterMenu,
                std::string subKey);
  // Stores the list a last time.
  ~TajRecentKeys();
  TajRecentKeys(const TajRecentKeys&) = delete;
  TajRecentKeys& operator=(const TajRecentKeys&) = delete;

  // Reads the stored list and rebuilds the menu entries.
  void LoadBookmarks();
  void SaveBookmarks();
  // Puts path first (moving an entry that differs only in letter case), or
  // takes it out; then saves and reloads, so a ninth entry drops the oldest.
  void UpdateBookmark(const std::string& path, bool remove);
  bool HasBookmark(const std::string& path) const;
  // The owner forwards WM_COMMAND; true for the ids of the entries. The path
  // is copied from the clicked entry before FOnNavigate runs, so the handler
  // may rebuild the menu.
  bool HandleCommand(UINT id);

  const std::vector<std::string>& List() const { return FList; }
  HMENU BookmarksPopup() const { return bookmarksPopup_; }
  bool InMenuBar() const { return !popupOutOfBar_; }

  std::function<void(const std::string&)> FOnNavigate;

 private:
  void AddMenuEntry(const std::string& caption, UINT id);
  void ShowInMenuBar(bool show);

  HWND owner_;
  HMENU menuBar_;
  HMENU bookmarksPopup_;  // the "&Lesezeichen" pop-up; the owner's while it stands in the bar
  UINT insertBefore_;
  std::string FSubKey;
  std::vector<std::string> FList;
  TajAlterMenu* FAlterMenu;
  BookmarkStore store_;
  std::wstring caption_ = L"&Lesezeichen";
  // Holds the pop-up while it is out of the bar, where nobody else would
  // free it; empty while the pop-up stands in the bar.
  win::UniqueMenu popupOutOfBar_;
};

}  // namespace vsk::settings
