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

bool TfrmRegBrowser::GotoRegPath(const std::string& path) { return ShowWalk(WalkPath(path)); }

TfrmRegBrowser::PathWalk TfrmRegBrowser::WalkPath(const std::string& path) {
  const std::vector<std::string> parts = SplitRegPath(path);
  PathWalk walk;
  NodeData* current = topData_.get();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto child =
        FindByName(current->children, parts[i],
                   [](const std::unique_ptr<NodeData>& node) -> const std::string& { return node->name; });
    if (child == current->children.end()) return walk;
    NodeData* match = child->get();
    if (i + 1 < parts.size()) ExpandNode(match);
    walk.found = current = match;
  }
  walk.whole = true;
  return walk;
}

bool TfrmRegBrowser::ShowWalk(const PathWalk& walk) {
  if (walk.found) {
    ::SendMessageW(tvRegistry_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(walk.found->item));
    ::SendMessageW(tvRegistry_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(walk.found->item));
    ScrollTreeToLabel(walk.found->item);
    PathManager_->SetRegPath(NodePath(walk.found));
  }
  ShowPathField(PathManager_->RegPath);
  if (!walk.whole) win::ShowWarning(hwnd(), L"Fehler: Registry-Pfad. Schlüssel nicht gefunden.");
  return walk.whole;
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
  // A key's name may end in blanks: the path as typed first, and without the
  // blanks around it only when no key is named so.
  const std::string asTyped = TypedPathToBrowserPath(typed, TypedBlanks::kKept);
  const std::string trimmed = TypedPathToBrowserPath(typed);
  PathWalk walk = WalkPath(asTyped);
  if (!walk.whole && trimmed != asTyped) walk = WalkPath(trimmed);
  if (ShowWalk(walk)) {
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
