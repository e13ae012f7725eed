// TfrmRegBrowser: going to a key path through the tree.

#include <algorithm>

#include "browser/registry/Text.h"
#include "browser/settings/ajRecentKeys.h"
#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"
#include "browser/winbase/Window.h"
#include "browser/window/BrowserCore.h"
#include "browser/window/ajRegistryBrowser.h"

namespace vsk::browser {

bool TfrmRegBrowser::GotoRegPath(const std::string& path) {
  const std::vector<std::string> parts = SplitRegPath(path);
  NodeData* current = topData_.get();
  NodeData* found = nullptr;
  bool notFound = false;
  for (std::size_t i = 0; !notFound && i < parts.size(); ++i) {
    NodeData* match = nullptr;
    for (const auto& child : current->children)
      if (SameAsciiText(child->name, parts[i])) {
        match = child.get();
        break;
      }
    if (!match) {
      notFound = true;
      break;
    }
    if (i + 1 < parts.size()) ExpandNode(match);
    found = current = match;
  }
  if (found) {
    ::SendMessageW(tvRegistry_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found->item));
    ::SendMessageW(tvRegistry_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found->item));
    ScrollTreeToLabel(found->item);
    PathManager_->SetRegPath(NodePath(found));
  }
  ShowPathField(PathManager_->RegPath);
  if (notFound) win::ShowWarning(hwnd(), L"Fehler: Registry-Pfad. Schlüssel nicht gefunden.");
  return !notFound;
}

void TfrmRegBrowser::ScrollTreeToLabel(HTREEITEM node) {
  // Wine's tree view scrolls a node it makes visible until two of the font's
  // widest characters fit behind its label, whether or not the label fitted
  // before: jumps, refreshes and deletes left the tree scrolled to the
  // right, the roots' markers and "Registry" cut off. So the tree goes back
  // to its left edge and then right only as far as the label needs, never
  // past the label's start.
  ::SendMessageW(tvRegistry_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
  RECT label{};
  RECT client{};
  if (!TreeView_GetItemRect(tvRegistry_, node, &label, TRUE) || !::GetClientRect(tvRegistry_, &client)) return;
  const LONG by = std::min(label.left, label.right - client.right);
  if (by > 0) ::SendMessageW(tvRegistry_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, by), 0);
}

void TfrmRegBrowser::ShowInBrowser(const std::string& path, const std::string& valueName) {
  // In front first, so that a warning of the walk shows over this window.
  if (::IsIconic(hwnd())) ::ShowWindow(hwnd(), SW_RESTORE);
  ::SetForegroundWindow(hwnd());
  ::BringWindowToTop(hwnd());
  bool found = false;
  {
    ::UpdateWindow(hwnd());
    UpdateLock lock(tvRegistry_, treeUpdates_);
    found = GotoRegPath(path);
  }
  int row = -1;
  if (found && !valueName.empty()) {
    const std::wstring name = win::WideFromUtf8(valueName);
    for (std::size_t i = 0; i < rows_.size() && row < 0; ++i)
      if (!rows_[i].pinned && rows_[i].text[0] == name) row = static_cast<int>(i);
  }
  ListView_SetItemState(lvRegistry_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0) {
    ListView_SetItemState(lvRegistry_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(lvRegistry_, row, FALSE);
  }
  ::SetFocus(row >= 0 ? lvRegistry_ : tvRegistry_);
}

std::string TfrmRegBrowser::SelectedKeyPath() const {
  const NodeData* node = Data(SelectedNode());
  return node && node->level >= 1 ? NodePath(node) : std::string();
}

void TfrmRegBrowser::ShowPathField(const std::string& path) {
  pathShown_ = win::WideFromUtf8(path);
  ::SetWindowTextW(edRegPath_, pathShown_.c_str());
}

void TfrmRegBrowser::edRegPathKeyDown(UINT key) {
  if (key == VK_ESCAPE) {
    edRegPathExit();
    ::SendMessageW(edRegPath_, EM_SETSEL, pathShown_.size(), pathShown_.size());
    return;
  }
  if (key != VK_RETURN) return;
  const std::string typed = win::Utf8WindowText(edRegPath_);
  ::UpdateWindow(hwnd());
  UpdateLock lock(tvRegistry_, treeUpdates_);
  if (GotoRegPath(TypedPathToBrowserPath(typed))) {
    ::SetFocus(tvRegistry_);
  } else {  // the caret after the part that was found, to go on from there
    ::SendMessageW(edRegPath_, EM_SETSEL, pathShown_.size(), pathShown_.size());
  }
}

void TfrmRegBrowser::edRegPathExit() {
  if (win::WindowText(edRegPath_) != pathShown_) ::SetWindowTextW(edRegPath_, pathShown_.c_str());
}

void TfrmRegBrowser::OpenBookmark(const std::string& path) {
  ::UpdateWindow(hwnd());
  UpdateLock lock(tvRegistry_, treeUpdates_);
  const bool found = GotoRegPath(path);
  RecentKeys_->UpdateBookmark(path, !found);
}

}  // namespace vsk::browser
