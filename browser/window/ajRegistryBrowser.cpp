// TfrmRegBrowser: creation, layout, menus, the message switch, and the
// commands that only open another window or end the program.

#include "browser/window/ajRegistryBrowser.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>

#include "browser/settings/About.h"
#include "browser/settings/FormStorage.h"
#include "browser/settings/MenuStates.h"
#include "browser/settings/SettingsKey.h"
#include "browser/settings/ajAlterMenu.h"
#include "browser/settings/ajRecentKeys.h"
#include "browser/winbase/UiServices.h"
#include "browser/winbase/WinText.h"
#include "browser/window/Pictures.h"

namespace vsk::browser {
namespace {

constexpr wchar_t kClassName[] = L"TfrmRegBrowser";

// Designed sizes of the layout.
constexpr int kClientWidth = 701;
constexpr int kClientHeight = 555;
constexpr int kMinWidth = 400;
constexpr int kMinHeight = 250;
constexpr int kToolbarHeight = 29;
constexpr int kPathHeight = 19;
constexpr int kSplitterSize = 5;
constexpr int kNameColumn = 87;
constexpr int kTypeColumn = 129;
constexpr int kMinPane = 20;  // the smallest width or height a splitter leaves

// The pictures of the commands' menu items in imTreeView. "&Registry" opens
// a sub menu and takes kPicRegistry; the bookmark item goes by its state.
struct CommandPicture {
  UINT id;
  int picture;
};
constexpr CommandPicture kCommandPictures[] = {
    {IDM_EXIT, kPicExit},
    {IDM_SEARCH, kPicSearch},
    {IDM_REFRESH, kPicRefresh},
    {IDM_POPDELETEKEY, kPicDeleteKey},
    {IDM_DELETEVALUE, kPicDeleteValue},
};

// The tree's right-button press reaches tvRegistryMouseDown before the
// tree view's own handling, which opens the pop-up menu. A window
// procedure of our own rather than SetWindowSubclass: Wine keeps a
// subclass in a window property and asks the server for it on every
// message, which made each node insertion cost a round trip.
LRESULT CALLBACK TreeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TfrmRegBrowser*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_RBUTTONDOWN && self)
    win::Guarded(self->hwnd(), [&] { self->tvRegistryMouseDown(true, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); });
  return ::CallWindowProcW(self ? self->TreeViewProc() : ::DefWindowProcW, h, msg, wp, lp);
}

// Enter and Esc in the path field; the edit control itself would only beep.
LRESULT CALLBACK PathFieldKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TfrmRegBrowser*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
  if (self && (wp == VK_RETURN || wp == VK_ESCAPE)) {
    if (msg == WM_KEYDOWN) {
      win::Guarded(self->hwnd(), [&] { self->edRegPathKeyDown(static_cast<UINT>(wp)); });
      return 0;
    }
    if (msg == WM_CHAR) return 0;
  }
  return ::CallWindowProcW(self ? self->PathFieldProc() : ::DefWindowProcW, h, msg, wp, lp);
}

// Runs f and gives back what it raised, so that the caller can finish its
// own work before the error goes on.
template <typename F>
std::exception_ptr RaisedBy(F&& f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace

bool EnablePrivilege(const char* privilegeName, bool enable) {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
  win::UniqueKernelHandle token(raw);
  LUID luid{};
  if (!::LookupPrivilegeValueW(nullptr, win::WideFromUtf8(privilegeName).c_str(), &luid)) return false;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Luid = luid;
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  // Room for the one previous entry. Success is also reported when the
  // account does not hold the privilege.
  alignas(TOKEN_PRIVILEGES) unsigned char previous[16]{};
  DWORD returned = 0;
  return ::AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof previous,
                                 reinterpret_cast<TOKEN_PRIVILEGES*>(previous), &returned) != FALSE;
}

TfrmRegBrowser::UpdateLock::UpdateLock(HWND control, int& depth) : control_(control), depth_(depth) {
  if (depth_++ == 0 && control_) ::SendMessageW(control_, WM_SETREDRAW, FALSE, 0);
}

TfrmRegBrowser::UpdateLock::~UpdateLock() {
  if (--depth_ == 0 && control_) {
    ::SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(control_, nullptr, TRUE);
  }
}

TfrmRegBrowser::TfrmRegBrowser() = default;

TfrmRegBrowser::~TfrmRegBrowser() {
  if (hwnd()) ::DestroyWindow(hwnd());
}

HWND TfrmRegBrowser::Create() {
  iconBig_ = MakeProgramIcon(32);
  iconSmall_ = MakeProgramIcon(16);
  RegisterClass(kClassName, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), iconBig_.Get());
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT rc{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&rc, style, TRUE, 0);
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = (::GetSystemMetrics(SM_CYSCREEN) - h) / 2;
  return Window::Create(kClassName, 0, win::AppTitle(), style, x, y, w, h, nullptr, nullptr);
}

void TfrmRegBrowser::Show(int showCommand) {
  if (!shown_) {
    shown_ = true;
    win::Guarded(hwnd(), [this] { FormShow(); });
  }
  // A restored placement has shown the window already, maximized or not.
  if (!(placementRestored_ && showCommand != SW_HIDE)) ::ShowWindow(hwnd(), showCommand);
  ::UpdateWindow(hwnd());
}

void TfrmRegBrowser::CreateControls() {
  font_ = win::MakeFont(L"MS Sans Serif", win::PointsToHeight(8));
  HWND self = hwnd();
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  imTreeView_ = MakeTreePictures();
  imButtons_ = MakeButtonPictures();
  imToolbar_ = MakeToolbarPictures();
  ::SendMessageW(self, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_.Get()));
  ::SendMessageW(self, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_.Get()));

  // pnToolbar: btnBookmark, btnRefresh, Bevel1, SpeedButton1 as flat
  // buttons of a tool bar; its tool tips are the hints.
  toolbar_ = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, L"",
                               WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | TBSTYLE_TRANSPARENT |
                                   CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
                               2, 2, 120, 25, self, reinterpret_cast<HMENU>(IDC_TOOLBAR), inst, nullptr);
  ::SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  ::SendMessageW(toolbar_, TB_SETBITMAPSIZE, 0, MAKELPARAM(16, 16));
  ::SendMessageW(toolbar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(imToolbar_.Get()));
  TBBUTTON buttons[] = {
      {0, IDC_BTNBOOKMARK, 0, BTNS_BUTTON, {}, 0, 0},
      {2, IDC_BTNREFRESH, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
      {0, 0, 0, BTNS_SEP, {}, 0, 0},
      {3, IDC_SPEEDBUTTON1, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
  };
  ::SendMessageW(toolbar_, TB_ADDBUTTONSW, std::size(buttons), reinterpret_cast<LPARAM>(buttons));
  ::SendMessageW(toolbar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(23, 23));
  tooltip_ = reinterpret_cast<HWND>(::SendMessageW(toolbar_, TB_GETTOOLTIPS, 0, 0));
  btnBookmarkHint_ = win::WideFromUtf8("Lesezeichen hinzufügen");

  // edRegPath in pnRegPath: no border, maroon on button face. It shows the
  // current key's path and takes a path typed or pasted there. No limit on
  // what is typed: a path cut short would name another key.
  edRegPath_ = win::CreateControl(
      self, {IDC_EDREGPATH, L"EDIT", L"", 4, kToolbarHeight + 3, 100, 14, WS_VISIBLE | ES_AUTOHSCROLL | ES_LEFT},
      font_.Get());
  ::SendMessageW(edRegPath_, EM_SETLIMITTEXT, 0, 0);
  ::SetWindowLongPtrW(edRegPath_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  pathFieldProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(edRegPath_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PathFieldKeys)));

  // tvRegistry: no lines or buttons at root level, hot tracking, no tips.
  tvRegistry_ = win::CreateControl(
      self,
      {IDC_TVREGISTRY, WC_TREEVIEWW, L"", 0, 0, tvWidth_, 100,
       WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_TRACKSELECT | TVS_NOTOOLTIPS | TVS_SHOWSELALWAYS},
      font_.Get());
  ::SendMessageW(tvRegistry_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(imTreeView_.Get()));
  ::SendMessageW(tvRegistry_, TVM_SETINDENT, 19, 0);
  // A right-button press selects the node under the pointer before the
  // tree's own handling (and its pop-up menu) runs.
  ::SetWindowLongPtrW(tvRegistry_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  treeViewProc_ =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(tvRegistry_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeProc)));

  Splitter_.Create(self, IDC_SPLITTER, Splitter::Kind::Vertical,
                   [this](int pos) { PlaceSplitter(Splitter::Kind::Vertical, pos); });

  lvRegistry_ = win::CreateControl(
      self,
      {IDC_LVREGISTRY, WC_LISTVIEWW, L"", 0, 0, 100, lvHeight_,
       WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDATA},
      font_.Get());
  ::SendMessageW(lvRegistry_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  ::SendMessageW(lvRegistry_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(imTreeView_.Get()));
  const wchar_t* headers[] = {L"Name", L"Typ", L"Data"};
  const int widths[] = {kNameColumn, kTypeColumn, 200};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = const_cast<wchar_t*>(headers[i]);
    col.cx = widths[i];
    col.iSubItem = i;
    ::SendMessageW(lvRegistry_, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
  }

  Splitter1_.Create(self, IDC_SPLITTER1, Splitter::Kind::Horizontal,
                    [this](int pos) { PlaceSplitter(Splitter::Kind::Horizontal, pos); });
  hexView_.Create(self, IDC_HEXVIEW, 0, 0, 100, 100);

  statusBar_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, self,
                                 reinterpret_cast<HMENU>(IDC_STATUSBAR), inst, nullptr);
  ::SendMessageW(statusBar_, SB_SIMPLE, TRUE, 0);
}

void TfrmRegBrowser::CreateMenus() {
  auto add = [](HMENU menu, UINT id, const char* caption) {
    ::AppendMenuW(menu, MF_STRING, id, win::WideFromUtf8(caption).c_str());
  };
  auto addPopup = [](HMENU bar, HMENU popup, UINT id, const char* caption) {
    ::AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), win::WideFromUtf8(caption).c_str());
    // The pop-up item gets an id of its own so that it can carry a picture.
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_ID;
    mii.wID = id;
    ::SetMenuItemInfoW(bar, ::GetMenuItemCount(bar) - 1, TRUE, &mii);
  };

  menuBar_ = ::CreateMenu();
  HMENU registry = ::CreatePopupMenu();
  add(registry, IDM_EXIT, "&Beenden");
  HMENU edit = ::CreatePopupMenu();
  add(edit, IDM_SEARCH, "&Suchen\tStrg+F");
  HMENU options = ::CreatePopupMenu();
  add(options, IDM_REFRESH, "&Ansicht aktualisieren\tF5");
  addPopup(menuBar_, registry, IDM_REGISTRY, "&Registry");
  addPopup(menuBar_, edit, IDM_EDIT, "Bearbeiten");
  addPopup(menuBar_, options, IDM_OPTIONS, "&Optionen");
  // "&Lesezeichen" goes in front of this item while it has entries.
  add(menuBar_, IDM_ABOUT, "&Über");
  mnuBookmarks_ = ::CreatePopupMenu();

  // "&View" with "&Menu" is never shown; it only carries a stored check mark.
  mnuView_.Reset(::CreatePopupMenu());
  add(mnuView_.Get(), IDM_XPMENU, "&Menu");

  tvPopupMenu_.Reset(::CreatePopupMenu());
  add(tvPopupMenu_.Get(), IDM_POPBOOKMARK, "&Lesezeichen hinzufügen");
  ::AppendMenuW(tvPopupMenu_.Get(), MF_SEPARATOR, 0, nullptr);
  add(tvPopupMenu_.Get(), IDM_POPDELETEKEY, "&Schlüssel löschen");
  ::AppendMenuW(tvPopupMenu_.Get(), MF_SEPARATOR, 0, nullptr);
  add(tvPopupMenu_.Get(), IDM_COPYPATH, "Pfad kopieren");
  ::EnableMenuItem(tvPopupMenu_.Get(), IDM_POPBOOKMARK, MF_BYCOMMAND | MF_GRAYED);
  ::EnableMenuItem(tvPopupMenu_.Get(), IDM_POPDELETEKEY, MF_BYCOMMAND | MF_GRAYED);

  lvPopupMenu_.Reset(::CreatePopupMenu());
  add(lvPopupMenu_.Get(), IDM_DELETEVALUE, "&Wert Löschen");
  ::AppendMenuW(lvPopupMenu_.Get(), MF_SEPARATOR, 0, nullptr);
  add(lvPopupMenu_.Get(), IDM_COPYVALUES, "Kopieren");

  ::SetMenu(hwnd(), menuBar_);

  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'F', IDM_SEARCH},
      {FVIRTKEY, VK_F5, IDM_REFRESH},
  };
  accelerators_.Reset(::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys))));
}

void TfrmRegBrowser::FormCreate() {
  EnablePrivilege("SeBackupPrivilege", true);
  EnablePrivilege("SeTakeOwnershipPrivilege", true);

  SetBookmarkState(kTagAdd);
  EnableBookmarkControls(false);

  AlterMenu_ = std::make_unique<settings::TajAlterMenu>(hwnd());
  AlterMenu_->RegisterMenu(menuBar_, true);
  AlterMenu_->RegisterMenu(tvPopupMenu_.Get(), false);
  AlterMenu_->RegisterMenu(lvPopupMenu_.Get(), false);
  AlterMenu_->RegisterMenu(mnuBookmarks_, false);
  AlterMenu_->SetImages(imTreeView_.Get());
  AlterMenu_->SetSubMenuPicture(::GetSubMenu(menuBar_, 0), kPicRegistry);
  for (const CommandPicture& c : kCommandPictures) AlterMenu_->SetItemPicture(c.id, c.picture);
  AlterMenu_->SetItemPicture(IDM_POPBOOKMARK, bookmarkTag_ == kTagAdd ? kPicBookmarkAdd : kPicBookmarkRemove);
  SetMenuBitmaps(SystemDrawsMenus());

  RecentKeys_ = std::make_unique<settings::TajRecentKeys>(hwnd(), menuBar_, mnuBookmarks_, IDM_ABOUT, AlterMenu_.get(),
                                                          settings::kSettingsSubKey);
  RecentKeys_->FOnNavigate = [this](const std::string& path) { OpenBookmark(path); };

  PathManager_ = std::make_unique<reg::TajRegPathManager>();

  UpdateLock lock(tvRegistry_, treeUpdates_);
  NodeData* top = AddNode(nullptr, "Registry", true);
  topNode_ = top->item;
  for (const reg::TShortRootRec& root : reg::ShortRootKeyTable)
    AddNode(top, root.Name, reg::CountSubKeys(root.RootKey, "") > 0);
  ::SendMessageW(tvRegistry_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(topNode_));
}

void TfrmRegBrowser::FormShow() {
  // A stored mark of the wrong type raises; the layout is restored all the
  // same (FormClose would write the defaults over it), then the error shows.
  const std::exception_ptr menuError = RaisedBy([this] {
    settings::StoreMenuStates(hwnd(), mnuView_.Get(), settings::SettingsKeyPath(settings::kSettingsSubKey), false);
  });
  if (!placementRead_) {
    placementRead_ = true;
    settings::FormStorage storage("frmRegBrowser");
    placementRestored_ = storage.RestorePlacement(hwnd());
    RECT rc{};
    ::GetClientRect(hwnd(), &rc);
    // Stored sizes are clamped to the window: never trusted as they are.
    tvWidth_ = storage.ReadInt("tvRegistry.Width", tvWidth_, kMinPane,
                               std::max<int>(kMinPane, rc.right - kSplitterSize - kMinPane));
    lvHeight_ = storage.ReadInt(
        "lvRegistry.Height", lvHeight_, kMinPane,
        std::max<int>(kMinPane, rc.bottom - kToolbarHeight - kPathHeight - StatusHeight() - kSplitterSize - kMinPane));
  }
  Layout();
  RECT path{};
  ::GetClientRect(hwnd(), &path);
  ::MoveWindow(edRegPath_, 4, kToolbarHeight + 3, std::max<int>(0, path.right - 8), 14, TRUE);
  if (menuError) std::rethrow_exception(menuError);
}

void TfrmRegBrowser::FormClose() {
  // As in FormShow: a mark that cannot be stored does not keep the layout
  // from being stored.
  const std::exception_ptr menuError = RaisedBy([this] {
    settings::StoreMenuStates(hwnd(), mnuView_.Get(), settings::SettingsKeyPath(settings::kSettingsSubKey), true);
  });
  settings::FormStorage storage("frmRegBrowser");
  storage.SavePlacement(hwnd());
  storage.WriteInt("tvRegistry.Width", tvWidth_);
  storage.WriteInt("lvRegistry.Height", lvHeight_);
  if (menuError) std::rethrow_exception(menuError);
}

void TfrmRegBrowser::FormDestroy() {
  AlterMenu_.reset();
  RecentKeys_.reset();  // writes the bookmark list back
  PathManager_.reset();
}

void TfrmRegBrowser::Suchen2Click() {
  ::UpdateWindow(hwnd());
  if (!searchWindow_) return;
  ::ShowWindow(searchWindow_, SW_SHOW);
  ::SetForegroundWindow(searchWindow_);
  ::BringWindowToTop(searchWindow_);
}

void TfrmRegBrowser::mnuAboutClick() {
  settings::TfrmAbout about;
  about.SetCaption(win::AppTitle());
  about.ShowModal();
}

void TfrmRegBrowser::mnuExitClick() { ::PostMessageW(hwnd(), WM_CLOSE, 0, 0); }

void TfrmRegBrowser::mnuXPMenuClick(UINT menuItem) {
  const bool checked = (::GetMenuState(mnuView_.Get(), menuItem, MF_BYCOMMAND) & MF_CHECKED) == 0;
  ::CheckMenuItem(mnuView_.Get(), menuItem, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
  if (!AlterMenu_) return;
  // The bitmaps go before the own drawing measures the items, and come
  // back once the system draws again.
  if (checked) SetMenuBitmaps(false);
  AlterMenu_->SetActive(checked);
  SetMenuBitmaps(SystemDrawsMenus());
}

bool TfrmRegBrowser::SystemDrawsMenus() const { return !(AlterMenu_ && AlterMenu_->Active()); }

int TfrmRegBrowser::MenuPicture(UINT commandId) const {
  if (commandId == IDM_REGISTRY) return kPicRegistry;
  if (commandId == IDM_POPBOOKMARK) return bookmarkTag_ == kTagAdd ? kPicBookmarkAdd : kPicBookmarkRemove;
  for (const CommandPicture& c : kCommandPictures)
    if (c.id == commandId) return c.picture;
  return -1;
}

// Wine draws an item's own bitmap with a plain copy, with no regard to its
// alpha, and inverts it while the item is highlighted; a bitmap its owner
// draws keeps the pictures transparent on every system.
void TfrmRegBrowser::SetMenuBitmaps(bool show) {
  auto set = [show](HMENU menu, UINT item, UINT byPosition) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_BITMAP;
    mii.hbmpItem = show ? HBMMENU_CALLBACK : nullptr;
    ::SetMenuItemInfoW(menu, item, byPosition, &mii);
  };
  set(menuBar_, 0, TRUE);  // "&Registry" stays first in the bar
  set(tvPopupMenu_.Get(), IDM_POPBOOKMARK, FALSE);
  for (const CommandPicture& c : kCommandPictures)
    for (HMENU menu : {menuBar_, tvPopupMenu_.Get(), lvPopupMenu_.Get()})
      if (::GetMenuState(menu, c.id, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        set(menu, c.id, FALSE);
        break;
      }
  if (hwnd() && ::GetMenu(hwnd()) == menuBar_) ::DrawMenuBar(hwnd());
}

bool TfrmRegBrowser::MeasureMenuPicture(MEASUREITEMSTRUCT* mis) const {
  if (mis->CtlType != ODT_MENU || !SystemDrawsMenus() || MenuPicture(mis->itemID) < 0) return false;
  mis->itemWidth = kMenuPictureWidth;
  mis->itemHeight = 16;
  return true;
}

bool TfrmRegBrowser::DrawMenuPicture(const DRAWITEMSTRUCT* dis) const {
  if (dis->CtlType != ODT_MENU || !SystemDrawsMenus()) return false;
  const int picture = MenuPicture(dis->itemID);
  if (picture < 0) return false;
  browser::DrawMenuPicture(imTreeView_.Get(), picture, *dis);
  return true;
}

void TfrmRegBrowser::PlaceSplitter(Splitter::Kind kind, int pos) {
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  if (kind == Splitter::Kind::Vertical) {
    tvWidth_ = std::clamp<int>(pos - 1, kMinPane, std::max<int>(kMinPane, rc.right - kSplitterSize - kMinPane - 2));
  } else {
    const int top = kToolbarHeight + kPathHeight + 1;
    const int bottom = rc.bottom - StatusHeight() - 1;
    lvHeight_ = std::clamp<int>(pos - top, kMinPane, std::max<int>(kMinPane, bottom - top - kSplitterSize - kMinPane));
  }
  Layout();
}

void TfrmRegBrowser::Layout() {
  RECT rc{};
  ::GetClientRect(hwnd(), &rc);
  const int w = rc.right;
  const int h = rc.bottom;
  // The status bar sizes itself to its font first; the rest fits above it.
  ::SendMessageW(statusBar_, WM_SIZE, 0, 0);
  ::MoveWindow(toolbar_, 2, 2, 120, kToolbarHeight - 4, TRUE);
  ::MoveWindow(edRegPath_, 4, kToolbarHeight + 3, std::max(0, w - 8), 14, TRUE);

  // pnBack: inside its one-pixel lowered bevel.
  const int backTop = kToolbarHeight + kPathHeight + 1;
  const int backBottom = std::max(backTop, h - StatusHeight() - 1);
  const int backLeft = 1;
  const int backRight = std::max(backLeft, w - 1);
  const int treeW = std::min(tvWidth_, std::max(0, backRight - backLeft - kSplitterSize));
  const int backH = backBottom - backTop;
  ::MoveWindow(tvRegistry_, backLeft, backTop, treeW, backH, TRUE);
  const int splitX = backLeft + treeW;
  ::MoveWindow(Splitter_.hwnd(), splitX, backTop, kSplitterSize, backH, TRUE);

  // Panel1: the list, its splitter and the hex view. They are painted anew
  // where they go: the bits Wine copies along when a control moves right
  // leave parts of the list's rows behind (names, pictures).
  const int panelLeft = splitX + kSplitterSize;
  const int panelW = std::max(0, backRight - panelLeft);
  const int listH = std::min(lvHeight_, std::max(0, backH - kSplitterSize));
  const int hexTop = backTop + listH + kSplitterSize;
  auto place = [](HWND control, int x, int y, int cx, int cy) {
    ::SetWindowPos(control, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  };
  place(lvRegistry_, panelLeft, backTop, panelW, listH);
  place(Splitter1_.hwnd(), panelLeft, backTop + listH, panelW, kSplitterSize);
  place(hexView_.hwnd(), panelLeft, hexTop, panelW, std::max(0, backBottom - hexTop));

  // "Data" fills what the other two columns leave.
  RECT lc{};
  ::GetClientRect(lvRegistry_, &lc);
  ::SendMessageW(lvRegistry_, LVM_SETCOLUMNWIDTH, 2, std::max<int>(40, lc.right - kNameColumn - kTypeColumn));
  ::InvalidateRect(hwnd(), nullptr, TRUE);
}

int TfrmRegBrowser::StatusHeight() const {
  RECT bar{};
  if (!statusBar_ || !::GetWindowRect(statusBar_, &bar)) return 0;
  return bar.bottom - bar.top;
}

void TfrmRegBrowser::SetStatusText(const std::string& text) {
  const std::wstring shown = win::WideFromUtf8(text);
  ::SendMessageW(statusBar_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(shown.c_str()));
}

std::wstring TfrmRegBrowser::StatusText() const {
  // The simple text reads back as part 0.
  std::wstring text(LOWORD(::SendMessageW(statusBar_, SB_GETTEXTLENGTHW, 0, 0)) + 1u, L'\0');
  text.resize(LOWORD(::SendMessageW(statusBar_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

void TfrmRegBrowser::ShowPopup(HMENU menu, HWND control) {
  POINT pt{};
  const DWORD pos = ::GetMessagePos();
  pt.x = GET_X_LPARAM(pos);
  pt.y = GET_Y_LPARAM(pos);
  RECT rc{};
  ::GetWindowRect(control, &rc);
  if (!::PtInRect(&rc, pt)) {  // opened from the keyboard
    pt.x = rc.left + 8;
    pt.y = rc.top + 8;
  }
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwnd(), nullptr);
}

void TfrmRegBrowser::OnCommand(UINT id, UINT code, HWND control) {
  if (control == edRegPath_) {
    // Leaving the field unconfirmed puts the current key's path back, so
    // that what it shows is always what the commands act on.
    if (code == EN_KILLFOCUS) edRegPathExit();
    return;
  }
  if (RecentKeys_ && RecentKeys_->HandleCommand(id)) return;
  switch (id) {
    case IDM_EXIT:
      mnuExitClick();
      break;
    case IDM_SEARCH:
    case IDC_SPEEDBUTTON1:
      Suchen2Click();
      break;
    case IDM_REFRESH:
    case IDC_BTNREFRESH:
      mnuRefreshClick();
      break;
    case IDC_BTNBOOKMARK:
    case IDM_POPBOOKMARK:
      mnuBookmarkClick(id);
      break;
    case IDM_POPDELETEKEY:
      mnuDeleteKeyClick();
      break;
    case IDM_DELETEVALUE:
      mnuDeleteValueClick();
      break;
    case IDM_COPYPATH:
      mnuCopyPathClick();
      break;
    case IDM_COPYVALUES:
      mnuCopyValuesClick();
      break;
    case IDM_ABOUT:
      mnuAboutClick();
      break;
    case IDM_XPMENU:
      mnuXPMenuClick(id);
      break;
    default:
      break;
  }
}

LRESULT TfrmRegBrowser::OnNotify(NMHDR* hdr) {
  if (hdr->hwndFrom == tvRegistry_) {
    switch (hdr->code) {
      case TVN_ITEMEXPANDINGW: {
        auto* nm = reinterpret_cast<NMTREEVIEWW*>(hdr);
        // ExpandNode has read the node before it asks the tree to expand it.
        if ((nm->action & TVE_EXPAND) && !expandingByCode_) tvRegistryExpanding(nm->itemNew.hItem);
        return FALSE;  // never refused
      }
      case TVN_SELCHANGEDW:
        tvRegistryChange(reinterpret_cast<NMTREEVIEWW*>(hdr)->itemNew.hItem);
        return 0;
      case NM_RCLICK:
        tvPopupMenuPopup();
        ShowPopup(tvPopupMenu_.Get(), tvRegistry_);
        return TRUE;
      case TVN_KEYDOWN:
        return tvRegistryKeyDown(reinterpret_cast<NMTVKEYDOWN*>(hdr)->wVKey) ? TRUE : FALSE;
      default:
        return 0;
    }
  }
  if (hdr->hwndFrom == lvRegistry_) {
    switch (hdr->code) {
      case NM_CLICK:
        lvRegistryClick();
        return 0;
      case LVN_COLUMNCLICK:
        lvRegistryColumnClick(reinterpret_cast<NMLISTVIEW*>(hdr)->iSubItem);
        return 0;
      case LVN_GETDISPINFOW:
        GetRowDisplay(reinterpret_cast<NMLVDISPINFOW*>(hdr));
        return 0;
      case LVN_ODFINDITEMW:
        return FindRow(reinterpret_cast<NMLVFINDITEMW*>(hdr));
      case LVN_KEYDOWN:
        lvRegistryKeyDown(reinterpret_cast<NMLVKEYDOWN*>(hdr)->wVKey);
        return 0;
      case NM_RCLICK:
        lvPopupMenuPopup();
        ShowPopup(lvPopupMenu_.Get(), lvRegistry_);
        return 0;
      default:
        return 0;
    }
  }
  if (hdr->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    static std::wstring hint;
    switch (hdr->idFrom) {
      case IDC_BTNBOOKMARK:
        hint = btnBookmarkHint_;
        break;
      case IDC_BTNREFRESH:
        hint = L"Ansicht aktualisieren";
        break;
      case IDC_SPEEDBUTTON1:
        hint = L"Suchen";
        break;
      default:
        return 0;
    }
    info->lpszText = hint.data();
    return 0;
  }
  return 0;
}

LRESULT TfrmRegBrowser::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      CreateControls();
      CreateMenus();
      FormCreate();
      Layout();
      return 0;
    case WM_SIZE:
      if (statusBar_) Layout();
      return 0;
    case WM_ACTIVATE:
      // A box or another window takes the focus away; it comes back to the
      // control that had it (the system would give it to this window).
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus && ::IsChild(hwnd(), focus)) focusBefore_ = focus;
      }
      return Default(msg, wp, lp);
    case WM_SETFOCUS:
      ::SetFocus(focusBefore_ && ::IsWindow(focusBefore_) && ::IsChild(hwnd(), focusBefore_) ? focusBefore_
                                                                                             : tvRegistry_);
      return 0;
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
      mmi->ptMinTrackSize.x = kMinWidth;
      mmi->ptMinTrackSize.y = kMinHeight;
      return 0;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_CONTEXTMENU:  // from the keyboard; the mouse goes through NM_RCLICK
      if (GET_X_LPARAM(lp) == -1 && GET_Y_LPARAM(lp) == -1) {
        if (reinterpret_cast<HWND>(wp) == lvRegistry_) {
          lvPopupMenuPopup();
          ShowPopup(lvPopupMenu_.Get(), lvRegistry_);
        } else if (reinterpret_cast<HWND>(wp) == tvRegistry_) {
          tvPopupMenuPopup();
          ShowPopup(tvPopupMenu_.Get(), tvRegistry_);
        }
      }
      return 0;
    case WM_MEASUREITEM: {  // menus: AlterMenu's items, else the items' pictures
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (wp == 0 && ((AlterMenu_ && AlterMenu_->MeasureItem(mis)) || MeasureMenuPicture(mis))) return TRUE;
      break;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (wp == 0 && ((AlterMenu_ && AlterMenu_->DrawItem(dis)) || DrawMenuPicture(dis))) return TRUE;
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lp) == edRegPath_) {
        HDC dc = reinterpret_cast<HDC>(wp);
        ::SetTextColor(dc, RGB(128, 0, 0));
        ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    case WM_PAINT: {
      win::PaintDc paint(hwnd());
      RECT rc{};
      ::GetClientRect(hwnd(), &rc);
      RECT bar{0, 0, rc.right, kToolbarHeight};
      ::DrawEdge(paint.Get(), &bar, BDR_RAISEDINNER | BDR_SUNKENOUTER, BF_RECT);
      RECT path{0, kToolbarHeight, rc.right, kToolbarHeight + kPathHeight};
      ::DrawEdge(paint.Get(), &path, BDR_SUNKENINNER, BF_RECT);
      RECT back{0, kToolbarHeight + kPathHeight, rc.right, rc.bottom - StatusHeight()};
      ::DrawEdge(paint.Get(), &back, BDR_SUNKENINNER, BF_RECT);
      return 0;
    }
    case WM_CLOSE:
      // The window closes also when storing its settings failed.
      win::Guarded(hwnd(), [this] { FormClose(); });
      ::DestroyWindow(hwnd());
      return 0;
    case WM_DESTROY:
      FormDestroy();
      if (quitOnDestroy_) ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return Default(msg, wp, lp);
}

}  // namespace vsk::browser
