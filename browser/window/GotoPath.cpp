// TfrmRegBrowser: going to a key path through the tree.

#include "browser/settings/ajRecentKeys.h"
#include "browser/window/BrowserCore.h"
#include "browser/window/UiServices.h"
#include "browser/window/WinText.h"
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
      if (SameTextAscii(child->name, parts[i])) {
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
    PathManager_->SetRegPath(NodePath(found));
  }
  ::SetWindowTextW(edRegPath_, win::AnsiToWide(PathManager_->RegPath).c_str());
  if (notFound) win::ShowWarning(hwnd(), L"Fehler: Registry-Pfad. Schlüssel nicht gefunden.");
  return !notFound;
}

void TfrmRegBrowser::OpenBookmark(const std::string& path) {
  ::UpdateWindow(hwnd());
  UpdateLock lock(tvRegistry_, treeUpdates_);
  const bool found = GotoRegPath(path);
  RecentKeys_->UpdateBookmark(path, !found);
}

}  // namespace vsk::browser
