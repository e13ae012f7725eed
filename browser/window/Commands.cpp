// TfrmRegBrowser: refresh, deleting keys and values, and the bookmark
// button and menu item.

#include <optional>

#include "browser/registry/Registry.h"
#include "browser/registry/Text.h"
#include "browser/settings/ajAlterMenu.h"
#include "browser/settings/ajRecentKeys.h"
#include "browser/winbase/Clipboard.h"
#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"
#include "browser/window/BrowserCore.h"
#include "browser/window/Pictures.h"
#include "browser/window/ajRegistryBrowser.h"

namespace vsk::browser {

void TfrmRegBrowser::mnuRefreshClick() {
  UpdateLock lock(tvRegistry_, treeUpdates_);
  const NodeData* selected = Data(SelectedNode());
  const std::string remembered = selected && selected->level >= 1 ? NodePath(selected) : PathManager_->RegPath;
  const std::size_t slash = remembered.find('\\');
  const std::string rootName = remembered.substr(0, slash);
  const bool below = slash != std::string::npos && slash + 1 < remembered.size();
  std::vector<std::string> roots;
  for (const auto& root : topData_->children) roots.push_back(root->name);
  for (const std::string& root : roots) {
    ResetRootNode(root);
    if (root == rootName && below) GotoRegPath(remembered);
  }
}

void TfrmRegBrowser::mnuDeleteKeyClick() {
  // Offered for a selected key only; the top node is none.
  if (SelectedKeyPath().empty()) return;
  // The path the field shows for the current key, whole, not what may be
  // typed there but not yet confirmed.
  DeleteRegKey(win::Utf8FromWide(pathShown_));
}

void TfrmRegBrowser::DeleteRegKey(const std::string& path) {
  ::UpdateWindow(hwnd());
  // Why the key was not deleted, told once the tree draws again.
  std::string failure;
  {
    UpdateLock lock(tvRegistry_, treeUpdates_);
    if (path.empty()) {
      GotoRegPath(path);
      return;
    }
    PathManager_->SetRegPath(path);
    const std::string current = PathManager_->RegPath;
    // Where to go at the end: the same key, or after a deletion its
    // neighbour or parent. Held here, since resetting the tree below may
    // move the selection, which sets the current key.
    std::string next = current;
    reg::TRegistry registry(PathManager_->RootKey);
    const bool isRoot = PathManager_->SubPath.empty();
    const std::wstring shown = win::WideFromUtf8(current);
    if (!isRoot && !registry.KeyExists(PathManager_->SubPath)) {
      // Gone since it was listed, or not to be opened with ordinary rights:
      // nothing that could be deleted, so nothing to ask about.
      failure = KeyNotDeletedText(current, registry.LastError());
    } else if (reg::CountSubKeys(PathManager_->RootKey, PathManager_->SubPath) > 0) {
      win::ShowError(hwnd(), win::WideFromUtf8("Kann nicht-leeren Zweig nicht löschen: ") + L"\r\n\n" + shown);
    } else if (isRoot) {
      // A root key without sub keys is not deleted either: it has no
      // parent to go to, and the system's roots cannot be deleted.
    } else if (win::ShowWarning(hwnd(), win::WideFromUtf8("Schlüssel löschen bestätigen:") + L"\r\n\n" + shown,
                                MB_OKCANCEL) == IDOK) {
      const std::string toDelete = PathManager_->SubPath;
      const std::string rootName = PathManager_->RootName;
      const std::optional<ParentAndName> split = SplitParent(current);
      PathManager_->SetRegPath(split->parent);
      next = split->parent;
      std::vector<std::string> names;
      if (registry.OpenKeyReadOnly("\\" + PathManager_->SubPath)) {
        names = registry.GetKeyNames();
        registry.CloseKey();
      }
      SortNames(names);
      if (names.size() > 1) {
        // The deleted key by its own name: the collation holds some other
        // names equal to it (é beside e and a combining accent).
        const auto deleted =
            FindByName(names, split->name, [](const std::string& name) -> const std::string& { return name; });
        if (std::optional<std::size_t> n =
                NeighbourIndex(names.size(), static_cast<std::size_t>(deleted - names.begin()))) {
          next = split->parent + "\\" + names[*n];
          PathManager_->SetRegPath(next);
        }
      }
      if (registry.DeleteKey("\\" + toDelete)) {
        ResetRootNode(rootName);
      } else {
        // Still there: it stays the current key, its node where it is.
        failure = KeyNotDeletedText(current, registry.LastError());
        next = current;
      }
    }
    GotoRegPath(next);
  }
  if (!failure.empty()) win::ShowError(hwnd(), win::WideFromUtf8(failure));
}

void TfrmRegBrowser::mnuDeleteValueClick() {
  const int row = SelectedRow();
  if (row >= 0) DeleteRegValue(win::Utf8FromWide(RowText(row, 0)));
}

void TfrmRegBrowser::DeleteRegValue(const std::string& name) {
  const std::wstring shownName = win::WideFromUtf8(name);
  const std::wstring text = win::WideFromUtf8("Wert löschen bestätigen: ") + shownName + L"\r\n\nvon :\r\n\n" +
                            win::WideFromUtf8(PathManager_->RegPath);
  if (win::ShowWarning(hwnd(), text, MB_OKCANCEL) != IDOK) return;
  reg::TRegistry registry(PathManager_->RootKey);
  // Opened as it is and never made: a key another program removed
  // meanwhile stays removed.
  if (!registry.OpenKey("\\" + PathManager_->SubPath, false) || !registry.DeleteValue(name)) {
    // The row stays, and the user learns why the value is still there.
    win::ShowError(hwnd(), win::WideFromUtf8(ValueNotDeletedText(name, PathManager_->RegPath, registry.LastError())));
    return;
  }
  registry.CloseKey();
  // The row of the value that went, found by its exact name.
  for (std::size_t row = 0; row < rows_.size(); ++row)
    if (!rows_[row].pinned && rows_[row].text[0] == shownName) {
      RemoveRow(static_cast<int>(row));
      break;
    }
}

void TfrmRegBrowser::lvPopupMenuPopup() {
  const int row = SelectedRow();
  bool enable = false;
  // One value at a time, as the question names one.
  if (row >= 0 && SelectedRowCount() == 1) {
    const std::wstring caption = RowText(row, 0);
    enable = caption != L"(Default)" && caption != win::WideFromUtf8("(Geändert)");
  }
  ::EnableMenuItem(lvPopupMenu_.Get(), IDM_DELETEVALUE, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  ::EnableMenuItem(lvPopupMenu_.Get(), IDM_COPYVALUES, MF_BYCOMMAND | (row >= 0 ? MF_ENABLED : MF_GRAYED));
}

void TfrmRegBrowser::tvPopupMenuPopup() {
  const bool key = !SelectedKeyPath().empty();
  ::EnableMenuItem(tvPopupMenu_.Get(), IDM_POPDELETEKEY, MF_BYCOMMAND | (key ? MF_ENABLED : MF_GRAYED));
  ::EnableMenuItem(tvPopupMenu_.Get(), IDM_COPYPATH, MF_BYCOMMAND | (key ? MF_ENABLED : MF_GRAYED));
}

namespace {
bool Held(int vk) { return ::GetKeyState(vk) < 0; }
// Del alone, and Ctrl with a letter.
bool PlainKey() { return !Held(VK_CONTROL) && !Held(VK_MENU); }
bool ControlKey() { return Held(VK_CONTROL) && !Held(VK_MENU); }
}  // namespace

bool TfrmRegBrowser::tvRegistryKeyDown(UINT key) {
  if (key == VK_DELETE && PlainKey()) {
    mnuDeleteKeyClick();  // nothing to ask about on the top node
    return true;
  }
  if (key == 'C' && ControlKey()) {
    mnuCopyPathClick();
    return true;
  }
  return false;
}

bool TfrmRegBrowser::lvRegistryKeyDown(UINT key) {
  if (key == VK_DELETE && PlainKey()) {
    lvPopupMenuPopup();
    if (!(::GetMenuState(lvPopupMenu_.Get(), IDM_DELETEVALUE, MF_BYCOMMAND) & MF_GRAYED)) mnuDeleteValueClick();
    return true;
  }
  if (key == 'C' && ControlKey()) {
    mnuCopyValuesClick();
    return true;
  }
  if (key == 'A' && ControlKey()) {
    ListView_SetItemState(lvRegistry_, -1, LVIS_SELECTED, LVIS_SELECTED);
    return true;
  }
  return false;
}

void TfrmRegBrowser::mnuCopyPathClick() {
  const std::string path = SelectedKeyPath();
  if (!path.empty()) CopyText(win::WideFromUtf8(LongRootPath(path)));
}

void TfrmRegBrowser::mnuCopyValuesClick() {
  std::wstring text;
  for (int row = -1; (row = ListView_GetNextItem(lvRegistry_, row, LVNI_SELECTED)) >= 0;) {
    if (static_cast<std::size_t>(row) >= rows_.size()) break;
    const ListRow& r = rows_[static_cast<std::size_t>(row)];
    if (!text.empty()) text += L"\r\n";
    text += r.text[0] + L'\t' + r.text[1] + L'\t' + r.text[2];
  }
  if (!text.empty()) CopyText(text);
}

void TfrmRegBrowser::CopyText(const std::wstring& text) {
  if (!win::SetClipboardText(hwnd(), text))
    win::ShowError(hwnd(), win::WideFromUtf8("Die Zwischenablage kann nicht beschrieben werden."));
}

void TfrmRegBrowser::mnuBookmarkClick(UINT /*sender: both controls carry the same Tag*/) {
  const int tag = bookmarkTag_;
  RecentKeys_->UpdateBookmark(PathManager_->RegPath, tag != kTagAdd);
  UpdateBookmarkButtons(tag);
}

void TfrmRegBrowser::UpdateBookmarkButtons(int tag) {
  const NodeData* selected = Data(SelectedNode());
  if (!selected || selected->level < 2) {  // root keys are not bookmarked
    EnableBookmarkControls(false);
    return;
  }
  EnableBookmarkControls(true);
  const bool listed = RecentKeys_->HasBookmark(PathManager_->RegPath);
  if (listed && tag == kTagAdd) {
    SetBookmarkState(kTagRemove);
  } else if (!listed && tag == kTagRemove) {
    SetBookmarkState(kTagAdd);
  }
}

void TfrmRegBrowser::SetBookmarkState(int tag) {
  bookmarkTag_ = tag;
  const bool add = tag == kTagAdd;
  btnBookmarkHint_ = win::WideFromUtf8(add ? "Lesezeichen hinzufügen" : "Lesezeichen entfernen");
  ::SendMessageW(toolbar_, TB_CHANGEBITMAP, IDC_BTNBOOKMARK, MAKELPARAM(add ? 0 : 1, 0));
  std::wstring caption = win::WideFromUtf8(add ? "&Lesezeichen hinzufügen" : "&Lesezeichen entfernen");
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = caption.data();
  ::SetMenuItemInfoW(tvPopupMenu_.Get(), IDM_POPBOOKMARK, FALSE, &mii);
  // The item's own bitmap is drawn by the state (MenuPicture).
  if (AlterMenu_) AlterMenu_->SetItemPicture(IDM_POPBOOKMARK, add ? kPicBookmarkAdd : kPicBookmarkRemove);
  // A tip that is showing takes the new text at once.
  if (tooltip_) {
    TOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = toolbar_;
    ti.uId = IDC_BTNBOOKMARK;
    ti.lpszText = btnBookmarkHint_.data();
    ::SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void TfrmRegBrowser::EnableBookmarkControls(bool enable) {
  ::SendMessageW(toolbar_, TB_ENABLEBUTTON, IDC_BTNBOOKMARK, MAKELPARAM(enable ? TRUE : FALSE, 0));
  ::EnableMenuItem(tvPopupMenu_.Get(), IDM_POPBOOKMARK, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

}  // namespace vsk::browser
