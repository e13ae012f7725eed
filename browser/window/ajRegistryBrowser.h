#pragma once
// TfrmRegBrowser, the browser's main window: the key tree on the left, the
// value list and the hex view on the right, a tool bar and the path field
// above. Its parts live in several files of the one class:
//   ajRegistryBrowser.cpp  creation, layout, menus, messages, start and end
//   KeyTree.cpp            the key tree
//   ValueList.cpp          the value list and the hex view
//   Commands.cpp           refresh, delete key and value, bookmarks
//   GotoPath.cpp           going to a key path

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/registry/ajRegistry.h"
#include "browser/winbase/WinHandles.h"
#include "browser/winbase/Window.h"
#include "browser/window/HexView.h"
#include "browser/window/Splitter.h"

namespace vsk::settings {
class TajAlterMenu;
class TajRecentKeys;
}  // namespace vsk::settings

namespace vsk::browser {

// Command and control ids of the main window.
enum : UINT {
  IDM_EXIT = 101,          // mnuExit
  IDM_SEARCH = 102,        // Suchen2: "&Suchen" (Ctrl+F) in "Bearbeiten"
  IDM_REFRESH = 103,       // mnuRefresh
  IDM_ABOUT = 104,         // mnuAbout
  IDM_XPMENU = 105,        // mnuXPMenu
  IDM_POPBOOKMARK = 106,   // mnuPopBookmark
  IDM_POPDELETEKEY = 107,  // mnuPopDeleteKey
  IDM_DELETEVALUE = 108,   // mnuDeleteValue
  IDM_COPYPATH = 109,      // "Pfad kopieren" in the tree menu
  IDM_REGISTRY = 110,      // mnuRegistry (the pop-up's own id, for its picture)
  IDM_EDIT = 111,          // Suchen1: the "Bearbeiten" pop-up
  IDM_OPTIONS = 112,       // mnuOptions
  IDM_VIEW = 113,          // mnuView, never shown
  IDM_COPYVALUES = 114,    // "Kopieren" in the list menu
  IDC_BTNBOOKMARK = 201,
  IDC_BTNREFRESH = 202,
  IDC_SPEEDBUTTON1 = 203,  // the tool bar's "Suchen" button
  IDC_TOOLBAR = 210,
  IDC_EDREGPATH = 211,
  IDC_TVREGISTRY = 212,
  IDC_LVREGISTRY = 213,
  IDC_HEXVIEW = 214,
  IDC_STATUSBAR = 215,
  IDC_SPLITTER = 216,   // between the tree and the list
  IDC_SPLITTER1 = 217,  // between the list and the hex view
};

// The bookmark controls' Tag: the state they are in.
inline constexpr int kTagAdd = 10;
inline constexpr int kTagRemove = 11;

struct AccelTraits {
  using Handle = HACCEL;
  static Handle Invalid() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { ::DestroyAcceleratorTable(handle); }
};
using UniqueAccel = win::UniqueHandle<AccelTraits>;

// Sorts key or value names as the tree and the list show them: the user's
// collation with case ignored.
void SortNames(std::vector<std::string>& names);
// The same order for items known by their names: the places of the names,
// sorted.
std::vector<std::size_t> NameOrder(const std::vector<std::string>& names);

// Enables (or disables) one privilege of the process's token.
bool EnablePrivilege(const char* privilegeName, bool enable);

class TfrmRegBrowser final : public win::Window {
 public:
  TfrmRegBrowser();
  ~TfrmRegBrowser() override;

  // Creates the window (FormCreate runs during creation), not yet shown.
  HWND Create();
  // Shows the window: FormShow runs first.
  void Show(int showCommand = SW_SHOWNORMAL);
  // Makes the window end the message loop when it is destroyed.
  void SetQuitOnDestroy(bool quit) { quitOnDestroy_ = quit; }
  // Shown by Suchen2Click; the search window is created after this one.
  void SetSearchWindow(HWND search) { searchWindow_ = search; }
  HACCEL Accelerators() const { return accelerators_.Get(); }

  // Goes to a key path: the one operation by which others move the window.
  bool GotoRegPath(const std::string& path);
  // A search result shown: the window comes to the front, goes to the path
  // and selects the row of the value named (none for an empty name).
  void ShowInBrowser(const std::string& path, const std::string& valueName);
  // The path of the selected key node; empty when the top node or no node
  // is selected.
  std::string SelectedKeyPath() const;

  // Handlers, named as the controls' events they serve.
  void FormCreate();
  void FormShow();
  void FormClose();
  void FormDestroy();
  // "&Suchen" (Suchen2 in the menu, SpeedButton1 in the tool bar, Ctrl+F):
  // shows the search window.
  void Suchen2Click();
  void mnuAboutClick();
  void mnuExitClick();
  void mnuXPMenuClick(UINT menuItem);
  void tvRegistryExpanding(HTREEITEM node);
  void tvRegistryChange(HTREEITEM node);
  void tvRegistryMouseDown(bool rightButton, int x, int y);
  void lvRegistryClick();
  // A click on a column header: sorted by that column, the second click
  // the other way round.
  void lvRegistryColumnClick(int column);
  void mnuRefreshClick();
  void mnuDeleteKeyClick();
  void mnuDeleteValueClick();
  void lvPopupMenuPopup();
  void tvPopupMenuPopup();
  // Del and Ctrl+C where the focus is: the key in the tree, the selected
  // values in the list. True when the key was one of them.
  bool tvRegistryKeyDown(UINT key);
  bool lvRegistryKeyDown(UINT key);
  // The key's full path with its root's long name, to the clipboard.
  void mnuCopyPathClick();
  // The selected rows, tab-separated name, type and data, one row a line.
  void mnuCopyValuesClick();
  void mnuBookmarkClick(UINT sender);
  void OpenBookmark(const std::string& path);
  void DeleteRegKey(const std::string& path);
  void DeleteRegValue(const std::string& name);
  void UpdateBookmarkButtons(int tag);
  // Enter in the path field goes to the path typed there, Esc puts back
  // the path of the current key.
  void edRegPathKeyDown(UINT key);
  void edRegPathExit();

  // Tree operations.
  std::string GetNodePath(HTREEITEM node) const;
  void ResetRootNode(const std::string& rootName);
  // Fills the value list; the result of opening the key (kSuccess, or why
  // it could not be read: the list is then empty).
  reg::Status ShowKeyValues(const std::string& subPath);

  // What tests and the program look at.
  const reg::TajRegPathManager& PathManager() const { return *PathManager_; }
  HWND tvRegistry() const { return tvRegistry_; }
  HWND lvRegistry() const { return lvRegistry_; }
  HWND edRegPath() const { return edRegPath_; }
  HWND toolbar() const { return toolbar_; }
  HWND statusBar() const { return statusBar_; }
  // The status bar's text, as it shows.
  std::wstring StatusText() const;
  HexView& hexView() { return hexView_; }
  HMENU menuBar() const { return menuBar_; }
  HMENU tvPopupMenu() const { return tvPopupMenu_.Get(); }
  HMENU lvPopupMenu() const { return lvPopupMenu_.Get(); }
  HMENU mnuView() const { return mnuView_.Get(); }
  HMENU mnuBookmarks() const { return mnuBookmarks_; }
  HIMAGELIST imTreeView() const { return imTreeView_.Get(); }
  int bookmarkTag() const { return bookmarkTag_; }
  const std::wstring& btnBookmarkHint() const { return btnBookmarkHint_; }
  settings::TajRecentKeys* RecentKeys() { return RecentKeys_.get(); }
  settings::TajAlterMenu* AlterMenu() { return AlterMenu_.get(); }
  HTREEITEM TopNode() const { return topNode_; }
  // The tree view's and the path field's own window procedures, under ours.
  WNDPROC TreeViewProc() const { return treeViewProc_; }
  WNDPROC PathFieldProc() const { return pathFieldProc_; }
  int TreeWidth() const { return tvWidth_; }
  int ListHeight() const { return lvHeight_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // What the window keeps per tree node, beside the control: the key name
  // exactly as the registry gives it (UTF-8), the level, the expand marker and the
  // children in tree order. The window owns them (from the top node down);
  // a tree item's lParam points at its node. Walking these instead of the
  // control keeps paths and look-ups free of per-item messages, which
  // Wine's tree view answers after a linear search for the item.
  struct NodeData {
    std::string name;
    int level = 0;
    bool hasSubKeys = false;
    HTREEITEM item = nullptr;
    NodeData* parent = nullptr;
    std::vector<std::unique_ptr<NodeData>> children;
  };

  // Going to a path: the walk down the tree, which expands the nodes on the
  // way, and then showing where it ended (selected, in the path field, and
  // the warning when it did not get to the end).
  struct PathWalk {
    NodeData* found = nullptr;  // the deepest node of the path found
    bool whole = false;         // every part of the path found
  };
  PathWalk WalkPath(const std::string& path);
  bool ShowWalk(const PathWalk& walk);

  void CreateControls();
  void CreateMenus();
  void Layout();
  void OnCommand(UINT id, UINT code, HWND control);
  LRESULT OnNotify(NMHDR* hdr);
  void ShowPopup(HMENU menu, HWND control);
  void PlaceSplitter(Splitter::Kind kind, int pos);
  // What the window puts in the path field; the path of the current key
  // until the user types there.
  void ShowPathField(const std::string& path);

  // Key tree.
  NodeData* Data(HTREEITEM node) const;
  std::string NodePath(const NodeData* node) const;
  std::string NodeSubPath(const NodeData* node) const;
  reg::Key NodeRootKey(const NodeData* node) const;
  void ExpandNode(NodeData* node);
  void Expanding(NodeData* node);
  void LoadKeyNodes(const std::string& subPath, NodeData* node);
  void AddKeyNodes(NodeData* node, const std::vector<std::string>& names);
  NodeData* AddNode(NodeData* parent, const std::string& name, bool hasSubKeys);
  HTREEITEM SelectedNode() const;
  // Scrolls the tree back to its left edge and then as far as the node's
  // label needs.
  void ScrollTreeToLabel(HTREEITEM node);
  // Collapses a node and drops the nodes below it.
  void DropChildNodes(NodeData* node);
  // A key that cannot be read: no children, no expand marker, the pictures
  // of a key without sub keys.
  void ShowWithoutChildren(NodeData* node);
  // Whether the node's parent key still lists the node's name.
  bool ParentListsNode(const NodeData* node) const;
  void SetStatusText(const std::string& text);
  // The status bar's own height, which follows its font.
  int StatusHeight() const;

  // Value list.
  // Rows of the "(Geändert)" time, the default value and the named values
  // of the open key.
  void FillValueList(reg::Key key);
  void AddLastWriteRow(const reg::FileTime& lastWrite);
  int AddRow(const std::string& caption, int picture);
  void SetRowText(int row, int column, const std::string& text);
  void ClearValueList();
  void ShowRows();
  void RemoveRow(int row);
  void GetRowDisplay(NMLVDISPINFOW* info) const;
  // Typing in the list: the next row whose caption starts with the text.
  LRESULT FindRow(const NMLVFINDITEMW* find) const;
  std::wstring RowText(int row, int column) const;
  // The selected row the list's focus is on, else the first selected one.
  int SelectedRow() const;
  int SelectedRowCount() const;
  // Text for the clipboard; an error box when it cannot be had.
  void CopyText(const std::wstring& text);

  // The rows of the value list. The list view is an owner-data list that
  // asks for them as it draws: filling it costs no message per row.
  struct ListRow {
    std::wstring text[3];  // Name, Typ, Data
    int picture = 0;
    bool pinned = false;   // "(Geändert)" and "(Default)": on top however sorted
    std::size_t read = 0;  // its place in the order the rows were read in
  };
  std::vector<ListRow> rows_;
  int sortColumn_ = -1;  // none: the order the rows were read in
  bool sortDescending_ = false;
  void SortRows();
  void ShowSortMarks();

  // Bookmark controls.
  void SetBookmarkState(int tag);
  void EnableBookmarkControls(bool enable);

  // Menu pictures while the system draws the menus: the items' bitmaps are
  // drawn by this window from imTreeView. While AlterMenu draws the menus it
  // paints the pictures itself and the items carry no bitmap.
  void SetMenuBitmaps(bool show);
  bool SystemDrawsMenus() const;
  int MenuPicture(UINT commandId) const;
  bool MeasureMenuPicture(MEASUREITEMSTRUCT* mis) const;
  bool DrawMenuPicture(const DRAWITEMSTRUCT* dis) const;

  // Begin-update/end-update of a control: repaints once at the outermost end.
  class UpdateLock {
   public:
    UpdateLock(HWND control, int& depth);
    ~UpdateLock();
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

   private:
    HWND control_;
    int& depth_;
  };

  // Controls (children of this window; destroyed with it).
  HWND toolbar_ = nullptr;
  HWND tooltip_ = nullptr;
  HWND edRegPath_ = nullptr;
  WNDPROC pathFieldProc_ = nullptr;
  std::wstring pathShown_;  // what the window last put in edRegPath
  HWND tvRegistry_ = nullptr;
  WNDPROC treeViewProc_ = nullptr;
  HWND lvRegistry_ = nullptr;
  HWND statusBar_ = nullptr;
  Splitter Splitter_;   // between the tree and the list
  Splitter Splitter1_;  // between the list and the hex view
  HexView hexView_;
  win::UniqueFont font_;
  win::UniqueImageList imTreeView_;
  win::UniqueImageList imButtons_;
  win::UniqueImageList imToolbar_;
  win::UniqueIcon iconBig_;
  win::UniqueIcon iconSmall_;

  // Menus. The bar is owned by the window and destroyed with it.
  HMENU menuBar_ = nullptr;
  HMENU mnuBookmarks_ = nullptr;  // owned by the bar while it is in it
  win::UniqueMenu mnuView_;
  win::UniqueMenu tvPopupMenu_;
  win::UniqueMenu lvPopupMenu_;
  UniqueAccel accelerators_;

  // The three objects the window owns (created in FormCreate, freed in
  // FormDestroy in this order).
  std::unique_ptr<settings::TajAlterMenu> AlterMenu_;
  std::unique_ptr<settings::TajRecentKeys> RecentKeys_;
  std::unique_ptr<reg::TajRegPathManager> PathManager_;

  std::unique_ptr<NodeData> topData_;
  HTREEITEM topNode_ = nullptr;
  HWND searchWindow_ = nullptr;
  HWND focusBefore_ = nullptr;  // the control that had the focus when the window was left
  int bookmarkTag_ = kTagAdd;   // the Tag of btnBookmark and mnuPopBookmark, always equal
  std::wstring btnBookmarkHint_;
  int tvWidth_ = 180;
  int lvHeight_ = 297;
  int treeUpdates_ = 0;
  int listUpdates_ = 0;
  bool quitOnDestroy_ = false;
  bool expandingByCode_ = false;  // inside ExpandNode's TVM_EXPAND
  bool shown_ = false;
  bool placementRead_ = false;
  bool placementRestored_ = false;  // and shown by the stored placement
};

}  // namespace vsk::browser
