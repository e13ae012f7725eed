/*
 * Keeps the stored bookmark list, the pop-up's entries and the pop-up's place in the menu bar in
 * step. A change goes into FList, from there to the store, and LoadBookmarks then rebuilds list
 * and entries from the store and shows or removes the pop-up. A click comes back as a command id,
 * from which the entry's caption and then the path are found. Ownership of the pop-up changes with
 * its place: popupOutOfBar_ holds it whenever the bar does not.
 */
#include "browser/settings/ajRecentKeys.h"

#include "browser/settings/MenuText.h"
#include "browser/settings/SettingsKey.h"
#include "browser/settings/ajAlterMenu.h"
#include "browser/winbase/WinText.h"

namespace vsk::settings {
namespace {

// Position of the item that opens sub in menu, or -1.
int PositionOfPopup(HMENU menu, HMENU sub) {
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
    if (::GetSubMenu(menu, i) == sub) return i;
  return -1;
}

// GetMenuItemID gives -1 for an item that opens a sub menu, so such items are ruled out
// explicitly.
int PositionOfCommand(HMENU menu, UINT id) {
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i)
    if (::GetMenuItemID(menu, i) == id && !::GetSubMenu(menu, i)) return i;
  return -1;
}

}  // namespace

// store_ is built from FSubKey, as subKey has been moved from; this relies on FSubKey being
// declared before store_.
TajRecentKeys::TajRecentKeys(HWND owner, HMENU menuBar, HMENU bookmarksPopup, UINT insertBeforeCommand,
                             TajAlterMenu* alterMenu, std::string subKey)
    : owner_(owner),
      menuBar_(menuBar),
      bookmarksPopup_(bookmarksPopup),
      insertBefore_(insertBeforeCommand),
      FSubKey(std::move(subKey)),
      FAlterMenu(alterMenu),
      store_(SettingsKeyPath(FSubKey)) {
  int pos = PositionOfPopup(menuBar_, bookmarksPopup_);
  if (pos >= 0) {
    if (std::wstring text = MenuItemText(menuBar_, static_cast<UINT>(pos), true); !text.empty()) caption_ = text;
  } else {
    popupOutOfBar_.Reset(bookmarksPopup_);
  }
  // Reached through the bar only while it stands there.
  if (FAlterMenu) FAlterMenu->RegisterMenu(bookmarksPopup_, false);
  LoadBookmarks();
}

TajRecentKeys::~TajRecentKeys() { SaveBookmarks(); }

void TajRecentKeys::LoadBookmarks() {
  FList.clear();
  while (::GetMenuItemCount(bookmarksPopup_) > 0)
    ::DeleteMenu(bookmarksPopup_, ::GetMenuItemCount(bookmarksPopup_) - 1, MF_BYPOSITION);
  FList = store_.Load();
  for (std::size_t i = 0; i < FList.size(); ++i)
    AddMenuEntry(BookmarkCaption(static_cast<int>(i), FList[i]), kFirstCommand + static_cast<UINT>(i));
  ShowInMenuBar(!FList.empty());
}

void TajRecentKeys::SaveBookmarks() { store_.Save(FList); }

void TajRecentKeys::UpdateBookmark(const std::string& path, bool remove) {
  UpdateList(FList, path, remove);
  // Must precede the reload, which replaces FList with what the store holds.
  SaveBookmarks();
  LoadBookmarks();
}

bool TajRecentKeys::HasBookmark(const std::string& path) const { return ContainsPath(FList, path); }

bool TajRecentKeys::HandleCommand(UINT id) {
  if (id < kFirstCommand || id >= kFirstCommand + kMaxBookmarks) return false;
  // Copied out of the entry now: navigating rebuilds the menu, entry included.
  std::wstring caption = MenuItemText(bookmarksPopup_, id, false);
  // The id is in our range but has no entry text, so it counts as handled and nothing is navigated
  // to.
  if (caption.empty()) return true;
  std::string path = PathFromCaption(win::Utf8FromWide(caption));
  if (FOnNavigate) FOnNavigate(path);
  return true;
}

void TajRecentKeys::AddMenuEntry(const std::string& caption, UINT id) {
  ::AppendMenuW(bookmarksPopup_, MF_STRING, id, win::WideFromUtf8(caption).c_str());
  if (FAlterMenu) FAlterMenu->ApplyDrawHandlers();
}

void TajRecentKeys::ShowInMenuBar(bool show) {
  // An empty popupOutOfBar_ means the pop-up stands in the bar, so this returns when it is already
  // where it should be.
  if (!menuBar_ || show == !popupOutOfBar_) return;
  if (show) {
    // If that command is not in the bar, position -1 appends the pop-up at the end.
    int before = PositionOfCommand(menuBar_, insertBefore_);
    if (!::InsertMenuW(menuBar_, before < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(before),
                       MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(bookmarksPopup_),
                       caption_.c_str()))
      return;
    // From here the bar destroys the pop-up along with itself. Released after the insertion
    // succeeded, so that a failure leaves it owned.
    popupOutOfBar_.Release();
    // The bar's new entry is drawn like the others.
    if (FAlterMenu) FAlterMenu->ApplyDrawHandlers();
  } else {
    int pos = PositionOfPopup(menuBar_, bookmarksPopup_);
    // RemoveMenu detaches the pop-up and keeps its handle valid; DeleteMenu would destroy it.
    if (pos < 0 || !::RemoveMenu(menuBar_, static_cast<UINT>(pos), MF_BYPOSITION)) return;
    popupOutOfBar_.Reset(bookmarksPopup_);
  }
  if (owner_ && ::IsWindow(owner_) && ::GetMenu(owner_) == menuBar_) ::DrawMenuBar(owner_);
}

}  // namespace vsk::settings
