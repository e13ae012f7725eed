// TfrmRegBrowser: the key tree, read lazily on first expansion.

#include <algorithm>

#include "browser/registry/NTReg.h"
#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"
#include "browser/window/BrowserCore.h"
#include "browser/window/Pictures.h"
#include "browser/window/ajRegistryBrowser.h"

namespace vsk::browser {
namespace {

// The order of the tree and the list: the user's collation, case ignored,
// for every script.
bool CollateLess(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()), b.data(),
                          static_cast<int>(b.size())) == CSTR_LESS_THAN;
}

// Sets the pictures and the expand marker of a new node's description.
void SetNodeIcons(TVITEMW& item, bool hasSubKeys) {
  item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  if (hasSubKeys) {
    item.mask |= TVIF_CHILDREN;
    item.cChildren = 1;
    item.iImage = kPicFolder;
    item.iSelectedImage = kPicFolderOpen;
  } else {
    item.iImage = kPicKey;
    item.iSelectedImage = kPicKeySelected;
  }
}

// The hourglass while a root key is read.
class WaitCursor {
 public:
  explicit WaitCursor(bool on) : on_(on) {
    if (on_) old_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  }
  ~WaitCursor() {
    if (on_) ::SetCursor(old_ ? old_ : ::LoadCursorW(nullptr, IDC_ARROW));
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool on_;
  HCURSOR old_ = nullptr;
};

}  // namespace

// The registry mostly hands names out in this order already, so a list
// that is sorted costs one pass. Names the collation holds equal (a
// precomposed letter and its decomposed form) stay in the registry's order.
std::vector<std::size_t> NameOrder(const std::vector<std::string>& names) {
  std::vector<std::wstring> wide;
  wide.reserve(names.size());
  for (const std::string& name : names) wide.push_back(win::WideFromUtf8(name));
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!std::is_sorted(wide.begin(), wide.end(), CollateLess))
    std::stable_sort(order.begin(), order.end(),
                     [&wide](std::size_t a, std::size_t b) { return CollateLess(wide[a], wide[b]); });
  return order;
}

void SortNames(std::vector<std::string>& names) {
  const std::vector<std::size_t> order = NameOrder(names);
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

TfrmRegBrowser::NodeData* TfrmRegBrowser::Data(HTREEITEM node) const {
  if (!node) return nullptr;
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_PARAM;
  item.hItem = node;
  if (!::SendMessageW(tvRegistry_, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<NodeData*>(item.lParam);
}

HTREEITEM TfrmRegBrowser::SelectedNode() const {
  return reinterpret_cast<HTREEITEM>(::SendMessageW(tvRegistry_, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

TfrmRegBrowser::NodeData* TfrmRegBrowser::AddNode(NodeData* parent, const std::string& name, bool hasSubKeys) {
  auto data = std::make_unique<NodeData>();
  data->name = name;
  data->level = parent ? parent->level + 1 : 0;
  data->hasSubKeys = hasSubKeys;
  data->parent = parent;
  std::wstring text = win::WideFromUtf8(name);
  TVINSERTSTRUCTW ins{};
  ins.hParent = parent ? parent->item : TVI_ROOT;
  ins.hInsertAfter = TVI_LAST;
  ins.item.mask = TVIF_TEXT | TVIF_PARAM;
  ins.item.pszText = text.data();
  ins.item.lParam = reinterpret_cast<LPARAM>(data.get());
  // Pictures and marker go in with the insertion: a later TVM_SETITEM
  // would make Wine's tree view search for the item once per node.
  if (data->level > 0) {
    SetNodeIcons(ins.item, hasSubKeys);
  } else {  // "Registry" has its five root keys from the start
    ins.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    ins.item.iImage = ins.item.iSelectedImage = kPicRegistry;
    ins.item.cChildren = 1;
  }
  data->item =
      reinterpret_cast<HTREEITEM>(::SendMessageW(tvRegistry_, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&ins)));
  if (!data->item) return nullptr;
  NodeData* added = data.get();
  if (parent) {
    parent->children.push_back(std::move(data));
  } else {
    topData_ = std::move(data);
  }
  return added;
}

std::string TfrmRegBrowser::NodePath(const NodeData* node) const {
  std::vector<const std::string*> parts;
  for (const NodeData* n = node; n && n->level > 0; n = n->parent) parts.push_back(&n->name);
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it != parts.rbegin()) path += '\\';
    path += **it;
  }
  return path;
}

std::string TfrmRegBrowser::GetNodePath(HTREEITEM node) const { return NodePath(Data(node)); }

std::string TfrmRegBrowser::NodeSubPath(const NodeData* node) const {
  std::string path = NodePath(node);
  std::size_t p = path.find('\\');
  return p == std::string::npos ? std::string() : path.substr(p + 1);
}

reg::Key TfrmRegBrowser::NodeRootKey(const NodeData* node) const {
  while (node && node->level > 1) node = node->parent;
  return reg::ShortNameToRootKey(node ? node->name : std::string());
}

void TfrmRegBrowser::ExpandNode(NodeData* node) {
  // TVM_EXPAND tells the parent only on a node's first expansion (and on
  // Windows not at all), so the children are read here first, and only here:
  // a marked key that yields no children would be read twice.
  Expanding(node);
  // Wine's tree view scrolls to show as many children as it can whenever it
  // is told to expand, also a node that is open already: going to a key
  // again (after Cancel in the delete question, say) moved the tree under
  // the pointer. An open node is left as it is.
  if (::SendMessageW(tvRegistry_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(node->item), TVIS_EXPANDED) &
      TVIS_EXPANDED)
    return;
  expandingByCode_ = true;
  ::SendMessageW(tvRegistry_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node->item));
  expandingByCode_ = false;
}

void TfrmRegBrowser::tvRegistryExpanding(HTREEITEM node) { Expanding(Data(node)); }

void TfrmRegBrowser::Expanding(NodeData* node) {
  if (!node || node->level == 0) return;
  WaitCursor wait(node->level == 1);
  if (node->hasSubKeys && node->children.empty()) LoadKeyNodes(NodeSubPath(node), node);
}

void TfrmRegBrowser::LoadKeyNodes(const std::string& subPath, NodeData* node) {
  std::vector<std::string> names;
  {
    reg::TNTRegistry registry;
    registry.SetRootKey(NodeRootKey(node));
    if (!registry.OpenKeyBackupMode(subPath)) {
      // Gone since it was listed, or not to be read at all.
      ShowWithoutChildren(node);
      return;
    }
    registry.GetKeyNames(names);
    registry.CloseKey();
  }
  SortNames(names);
  AddKeyNodes(node, names);
}

void TfrmRegBrowser::AddKeyNodes(NodeData* node, const std::vector<std::string>& names) {
  UpdateLock lock(tvRegistry_, treeUpdates_);
  const reg::Key root = NodeRootKey(node);
  std::string prefix = NodeSubPath(node);
  if (!prefix.empty()) prefix += '\\';
  node->children.reserve(node->children.size() + names.size());
  std::string childPath;
  for (const std::string& name : names) {
    childPath.assign(prefix).append(name);
    AddNode(node, name, reg::CountSubKeys(root, childPath) > 0);
  }
}

void TfrmRegBrowser::tvRegistryChange(HTREEITEM node) {
  NodeData* data = Data(node);
  if (data && data->level >= 1) {
    UpdateLock lock(lvRegistry_, listUpdates_);
    ::UpdateWindow(tvRegistry_);
    PathManager_->SetRegPath(NodePath(data));
    ShowPathField(PathManager_->RegPath);
    const reg::Status read = ShowKeyValues(PathManager_->SubPath);
    if (read == reg::kSuccess) {
      SetStatusText({});
    } else {
      // The list stays empty; the status bar says why.
      ShowWithoutChildren(data);
      SetStatusText(UnreadableKeyText(read, ParentListsNode(data)));
    }
  } else {
    ClearValueList();
    ShowPathField(std::string());
    SetStatusText({});
  }
  UpdateBookmarkButtons(bookmarkTag_);
  ::UpdateWindow(tvRegistry_);
  ::UpdateWindow(lvRegistry_);
}

void TfrmRegBrowser::tvRegistryMouseDown(bool rightButton, int x, int y) {
  if (!rightButton) return;
  // The node of the row under the pointer, wherever on the row: its
  // button, indent, picture, label or the space right of it.
  TVHITTESTINFO hit{};
  hit.pt = {x, y};
  auto node = reinterpret_cast<HTREEITEM>(::SendMessageW(tvRegistry_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  ::SendMessageW(tvRegistry_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
}

void TfrmRegBrowser::DropChildNodes(NodeData* node) {
  UpdateLock lock(tvRegistry_, treeUpdates_);
  // Wine's tree view forgets its first visible row when the collapse takes
  // that row away, and goes on computing the rows from it: a page fault, or
  // a tree that draws items it no longer holds and answers no click. The
  // node itself stays, so it becomes the first visible row beforehand.
  for (const NodeData* first = Data(TreeView_GetFirstVisible(tvRegistry_)); first; first = first->parent)
    if (first->parent == node) {
      TreeView_Select(tvRegistry_, node->item, TVGN_FIRSTVISIBLE);
      break;
    }
  ::SendMessageW(tvRegistry_, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(node->item));
  while (HTREEITEM child = TreeView_GetChild(tvRegistry_, node->item)) TreeView_DeleteItem(tvRegistry_, child);
  node->children.clear();  // after the items: a selection moving away still finds its node
}

void TfrmRegBrowser::ShowWithoutChildren(NodeData* node) {
  if (!node || node->level == 0) return;
  if (!node->children.empty()) DropChildNodes(node);
  if (!node->hasSubKeys) return;
  node->hasSubKeys = false;
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = node->item;
  item.cChildren = 0;
  item.iImage = kPicKey;
  item.iSelectedImage = kPicKeySelected;
  ::SendMessageW(tvRegistry_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

bool TfrmRegBrowser::ParentListsNode(const NodeData* node) const {
  if (!node || node->level < 2) return true;  // the roots are always there
  std::vector<std::string> names;
  reg::TNTRegistry registry;
  registry.SetRootKey(NodeRootKey(node));
  if (registry.OpenKeyBackupMode(NodeSubPath(node->parent))) registry.GetKeyNames(names);
  return std::find(names.begin(), names.end(), node->name) != names.end();
}

void TfrmRegBrowser::ResetRootNode(const std::string& rootName) {
  NodeData* root = nullptr;
  for (const auto& child : topData_->children)
    if (child->name == rootName) {
      root = child.get();
      break;
    }
  if (!root) return;
  UpdateLock lock(tvRegistry_, treeUpdates_);
  DropChildNodes(root);
  root->hasSubKeys = reg::CountSubKeys(reg::ShortNameToRootKey(rootName), "") > 0;
  TVITEMW item{};
  item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_CHILDREN;
  item.hItem = root->item;
  item.stateMask = TVIS_EXPANDED | TVIS_EXPANDEDONCE | TVIS_EXPANDPARTIAL;
  item.state = 0;
  item.cChildren = root->hasSubKeys ? 1 : 0;
  ::SendMessageW(tvRegistry_, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

}  // namespace vsk::browser
