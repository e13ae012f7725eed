/*
 * Takes over the painting of a form's registered menus by making their items owner-drawn. A walk
 * over the menus gives each item a heap record and stores the record's address as the item's data.
 * When the system asks for a size or a painting, that address leads to the record, the record to
 * the live menu item, and the item's present text and state to a MenuItemLook, from which size and
 * pixels follow. Switching off runs the same walk with FActive false, which restores the former
 * data before the records are freed. Items added later need another ApplyDrawHandlers.
 */
#include "browser/settings/ajAlterMenu.h"

#include <algorithm>

#include "browser/settings/MenuText.h"
#include "browser/winbase/Window.h"

namespace vsk::settings {
namespace {

// Deep enough for any menu of ours; guards against a menu that holds itself.
constexpr int kMaxDepth = 16;

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  win::UniqueBrush brush(::CreateSolidBrush(colour));
  ::FillRect(dc, &r, brush.Get());
}

void RoundFrame(HDC dc, const RECT& r, COLORREF colour, int corner) {
  // The pen is declared before the guards and so destroyed after them; GDI does not delete a pen
  // that is still selected into a DC. The null brush keeps RoundRect from painting over what the
  // frame encloses.
  win::UniquePen pen(::CreatePen(PS_SOLID, 1, colour));
  win::SelectGuard selectPen(dc, pen.Get());
  win::SelectGuard selectBrush(dc, ::GetStockObject(NULL_BRUSH));
  ::RoundRect(dc, r.left, r.top, r.right, r.bottom, corner, corner);
}

void Text(HDC dc, const std::wstring& text, RECT r, UINT format) {
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

}  // namespace

// An odd height has its middle between two pixels, and the even one is taken: 7 gives 3, which is
// odd, so 4; 5 gives 2, which stays. An even height such as 6 is just halved.
int HalfRoundedToEven(int height) {
  int half = height / 2;
  if (height % 2 == 0) return half;
  return half % 2 == 0 ? half : half + 1;
}

TajAlterMenu::TajAlterMenu(HWND form) : FForm(form) { SetActive(false); }

TajAlterMenu::~TajAlterMenu() {
  if (!FActive) return;
  // Cleared before the walk, because Walk reads FActive to choose between marking and restoring.
  // The records are still there at this point; records_ is destroyed after this body.
  FActive = false;
  // The form may already have destroyed its menus; only live ones are walked.
  std::vector<const ItemRecord*> seen;
  for (const Registered& r : menus_)
    if (::IsMenu(r.menu)) Walk(r.menu, seen, 0);
}

// A menu registered twice keeps one entry and takes the newer flag. Registering marks no items, so
// while the style is on ApplyDrawHandlers has to follow.
void TajAlterMenu::RegisterMenu(HMENU menu, bool isMenuBar) {
  if (!menu) return;
  for (Registered& r : menus_)
    if (r.menu == menu) {
      r.isMenuBar = isMenuBar;
      return;
    }
  menus_.push_back({menu, isMenuBar});
}

void TajAlterMenu::SetImages(HIMAGELIST images) { images_ = images; }
// Looked up anew at each measuring and drawing, so a changed picture needs no new walk; -1 takes
// the picture away.
void TajAlterMenu::SetItemPicture(UINT commandId, int pictureIndex) { itemPictures_[commandId] = pictureIndex; }
void TajAlterMenu::SetSubMenuPicture(HMENU subMenu, int pictureIndex) { subMenuPictures_[subMenu] = pictureIndex; }

void TajAlterMenu::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  ApplyDrawHandlers();
  // The menu bar measures its items once; it has to be built anew.
  if (FForm && ::IsWindow(FForm))
    for (const Registered& r : menus_)
      if (r.isMenuBar && ::GetMenu(FForm) == r.menu) ::DrawMenuBar(FForm);
}

void TajAlterMenu::ApplyDrawHandlers() {
  std::vector<const ItemRecord*> seen;
  for (const Registered& r : menus_)
    if (::IsMenu(r.menu)) Walk(r.menu, seen, 0);
  // Records of items that are gone (or were given back) are dropped.
  for (auto it = records_.begin(); it != records_.end();) {
    // While off, Walk adds nothing to seen, so this empties records_. It has to come after the
    // walk, which still needs previousData.
    if (std::find(seen.begin(), seen.end(), it->second.get()) == seen.end())
      it = records_.erase(it);
    else
      ++it;
  }
}

// Registered menus start at depth 0, so depths 0 to 16 are handled. A pop-up that is registered
// and also hangs in a registered bar is walked twice; when marking, the second pass finds its own
// records and changes nothing.
void TajAlterMenu::Walk(HMENU menu, std::vector<const ItemRecord*>& seen, int depth) {
  if (depth > kMaxDepth) return;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) continue;
    // The item data is looked up as a key and not followed as a pointer, so data that is no record
    // of ours just gives null.
    ItemRecord* record = Record(mii.dwItemData);
    // A record is tied to one menu, the one FindItem searches. If its address turns up in another
    // menu, the item there counts as unmarked.
    if (record && record->menu != menu) record = nullptr;
    MENUITEMINFOW change{};
    change.cbSize = sizeof change;
    if (FActive) {
      if (!record) {
        // The key is the record's own address. It stays valid when the map rehashes, because the
        // record lives on the heap and only its unique_ptr moves.
        auto owned = std::make_unique<ItemRecord>(ItemRecord{menu, mii.dwItemData});
        record = owned.get();
        records_[reinterpret_cast<ULONG_PTR>(record)] = std::move(owned);
      }
      // The mask leaves out text, command and state, so these stay as the menu has them. An item
      // already marked compares equal below and is not written again.
      change.fMask = MIIM_FTYPE | MIIM_DATA;
      change.fType = mii.fType | MFT_OWNERDRAW;
      change.dwItemData = reinterpret_cast<ULONG_PTR>(record);
      if (change.fType != mii.fType || change.dwItemData != mii.dwItemData)
        ::SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &change);
      if (std::find(seen.begin(), seen.end(), record) == seen.end()) seen.push_back(record);
    } else if (record) {
      change.fMask = MIIM_FTYPE | MIIM_DATA;
      // Clears the owner-draw bit alone; a separator or right-to-left type survives.
      change.fType = mii.fType & ~static_cast<UINT>(MFT_OWNERDRAW);
      change.dwItemData = record->previousData;
      ::SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &change);
    }
    if (mii.hSubMenu) Walk(mii.hSubMenu, seen, depth + 1);
  }
}

TajAlterMenu::ItemRecord* TajAlterMenu::Record(ULONG_PTR data) const {
  auto it = records_.find(data);
  return it == records_.end() ? nullptr : it->second.get();
}

// Searches by the record's address and not by a remembered position, since positions shift when
// items come and go. It fails when the menu or the item is gone, and MeasureItem and DrawItem then
// return false.
bool TajAlterMenu::FindItem(const ItemRecord& record, LiveItem& item) const {
  if (!::IsMenu(record.menu)) return false;
  int count = ::GetMenuItemCount(record.menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU | MIIM_ID | MIIM_STATE | MIIM_BITMAP | MIIM_STRING;
    if (!::GetMenuItemInfoW(record.menu, static_cast<UINT>(i), TRUE, &mii)) continue;
    if (mii.dwItemData != reinterpret_cast<ULONG_PTR>(&record)) continue;
    item.info = mii;
    item.text = MenuItemText(record.menu, static_cast<UINT>(i), true);
    return true;
  }
  return false;
}

bool TajAlterMenu::IsMenuBar(HMENU menu) const {
  return std::any_of(menus_.begin(), menus_.end(),
                     [menu](const Registered& r) { return r.menu == menu && r.isMenuBar; });
}

MenuItemLook TajAlterMenu::LookOf(const ItemRecord& record, const LiveItem& item) const {
  MenuItemLook look;
  const MENUITEMINFOW& mii = item.info;
  // "Open\tCtrl+O" gives the caption "Open" and the shortcut "Ctrl+O". Without a tab, find returns
  // npos and substr takes the whole text as the caption.
  auto tab = item.text.find(L'\t');
  look.caption = item.text.substr(0, tab);
  if (tab != std::wstring::npos) look.shortcut = item.text.substr(tab + 1);
  if (mii.hSubMenu) {
    if (auto it = subMenuPictures_.find(mii.hSubMenu); it != subMenuPictures_.end()) look.picture = it->second;
  } else if (auto it = itemPictures_.find(mii.wID); it != itemPictures_.end()) {
    look.picture = it->second;
  }
  look.ownBitmap = mii.hbmpItem != nullptr;
  look.barItem = IsMenuBar(record.menu);
  look.separator = (mii.fType & MFT_SEPARATOR) != 0;
  look.disabled = (mii.fState & MFS_DISABLED) != 0;
  look.checked = (mii.fState & MFS_CHECKED) != 0;
  look.isDefault = (mii.fState & MFS_DEFAULT) != 0;
  look.rightToLeft = (mii.fType & MFT_RIGHTORDER) != 0;
  return look;
}

// One font for each reading direction, made on first use and kept. The system's menu font supplies
// just the height; if the query fails or reports 0, 8 points are used. Measuring and drawing both
// get the font here, so the widths match the painted text.
HFONT TajAlterMenu::Font(bool rightToLeft) {
  win::UniqueFont& font = rightToLeft ? rtlFont_ : font_;
  if (!font) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    int height = win::PointsToHeight(8);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0) && ncm.lfMenuFont.lfHeight != 0)
      height = ncm.lfMenuFont.lfHeight;
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    // Arabic, for menus that read from right to left.
    lf.lfCharSet = rightToLeft ? ARABIC_CHARSET : DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
    font.Reset(::CreateFontIndirectW(&lf));
  }
  return font.Get();
}

bool TajAlterMenu::MeasureItem(MEASUREITEMSTRUCT* mis) {
  if (!mis || mis->CtlType != ODT_MENU) return false;
  ItemRecord* record = Record(mis->itemData);
  LiveItem item;
  if (!record || !FindItem(*record, item)) return false;
  MenuItemLook look = LookOf(*record, item);
  if (look.separator) {
    mis->itemWidth = 2 * kMenuPictureColumnWidth;
    mis->itemHeight = 7;
    return true;
  }
  win::WindowDc screen(nullptr);
  win::SelectGuard selectFont(screen.Get(), Font(look.rightToLeft));
  RECT text{0, 0, 0, 0};
  // DrawMenuItem puts the same blank before the caption and one after the shortcut; without them
  // here the item would be measured too narrow.
  std::wstring caption = L" " + look.caption;
  ::DrawTextW(screen.Get(), caption.c_str(), static_cast<int>(caption.size()), &text, DT_CALCRECT | DT_SINGLELINE);
  RECT shortcut{0, 0, 0, 0};
  if (!look.shortcut.empty()) {
    std::wstring s = look.shortcut + L" ";
    ::DrawTextW(screen.Get(), s.c_str(), static_cast<int>(s.size()), &shortcut,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  }
  int textWidth = text.right - text.left;
  if (look.barItem) {
    // The same test as in DrawMenuItem, which gives a bar item a picture column on the same terms.
    // A text 40 wide makes an item of 46, or 66 with the column.
    bool withPicture = look.picture != -1 || look.ownBitmap;
    mis->itemWidth = static_cast<UINT>(textWidth + 6 + (withPicture ? kMenuPictureColumnWidth : 0));
    mis->itemHeight = static_cast<UINT>(::GetSystemMetrics(SM_CYMENU));
  } else {
    int shortcutWidth = shortcut.right - shortcut.left;
    // A caption 60 wide with a shortcut 40 wide gives 20 + 2 + 60 + 8 + 40 + 24 = 154; without the
    // shortcut it is 90.
    mis->itemWidth =
        static_cast<UINT>(kMenuPictureColumnWidth + 2 + textWidth + 8 + (shortcutWidth ? shortcutWidth + 24 : 0));
    // Text 13 high would give 19 and is raised to 20; text 16 high gives 22.
    mis->itemHeight = static_cast<UINT>(std::max<LONG>(20, text.bottom - text.top + 6));
  }
  return true;
}

bool TajAlterMenu::DrawItem(const DRAWITEMSTRUCT* dis) {
  if (!dis || dis->CtlType != ODT_MENU) return false;
  ItemRecord* record = Record(dis->itemData);
  LiveItem item;
  if (!record || !FindItem(*record, item)) return false;
  MenuItemLook look = LookOf(*record, item);
  // The selection comes from the message alone. The three states below count as set when either
  // the live item or the message says so.
  look.selected = (dis->itemState & (ODS_SELECTED | ODS_HOTLIGHT)) != 0;
  look.disabled = look.disabled || (dis->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  look.checked = look.checked || (dis->itemState & ODS_CHECKED) != 0;
  look.isDefault = look.isDefault || (dis->itemState & ODS_DEFAULT) != 0;
  DrawMenuItem(dis->hDC, dis->rcItem, look);
  return true;
}

void TajAlterMenu::DrawMenuItem(HDC dc, const RECT& rect, const MenuItemLook& item) {
  win::DcStateGuard state(dc);
  RECT r = rect;
  // Picture column at the left edge (the right edge when right to left),
  // the text area the rest.
  RECT p = r;
  RECT t = r;
  if (item.rightToLeft) {
    p.left = r.right - kMenuPictureColumnWidth;
    t.right = p.left;
  } else {
    p.right = r.left + kMenuPictureColumnWidth;
    t.left = p.right;
  }
  std::wstring text = L" " + item.caption;

  Fill(dc, t, kMenuTextAreaColour);
  if (item.barItem) {
    Fill(dc, r, kMenuPictureColumnColour);
    // With no picture to show, the text area takes the whole item, so a selection spans it all.
    // Filling p afterwards lays down the same colour again.
    if (item.picture == -1 && !item.ownBitmap) t = r;
  }
  Fill(dc, p, kMenuPictureColumnColour);

  COLORREF textColour = item.disabled ? kMenuGrey : kMenuTextColour;
  if (item.selected) {
    // Painted over the backgrounds but before picture and text, which must end up on top.
    Fill(dc, t, kMenuSelectedColour);
    RoundFrame(dc, t, kMenuNavy, 6);
    if (!item.disabled) textColour = kMenuNavy;
  }
  if (images_ && item.picture != -1) ImageList_Draw(images_, item.picture, dc, p.left + 2, p.top + 1, ILD_TRANSPARENT);
  if (item.checked) RoundFrame(dc, p, kMenuGrey, 3);

  if (item.separator) {
    // At the measured height of 7 the line lies 4 below the top. Read left to right, its first 10
    // pixels fall in the picture column, which has the same colour, so it shows from the text area
    // on.
    int y = t.top + HalfRoundedToEven(t.bottom - t.top);
    win::UniquePen pen(::CreatePen(PS_SOLID, 1, kMenuSeparatorColour));
    win::SelectGuard selectPen(dc, pen.Get());
    ::MoveToEx(dc, r.left + 10, y, nullptr);
    ::LineTo(dc, r.right - 2, y);
    return;
  }

  ::SetBkMode(dc, TRANSPARENT);
  win::SelectGuard selectFont(dc, Font(item.rightToLeft));
  UINT format = item.rightToLeft ? (DT_RTLREADING | DT_RIGHT) : 0;
  if (item.isDefault) {
    // The shadow lies one pixel up and left of the caption: with t at (20, 0), left to right, it
    // starts at (21, 1) and the caption at (22, 2). The caption's colour then becomes black,
    // replacing the grey or navy chosen above.
    RECT shadow = t;
    ::OffsetRect(&shadow, 1, 0);
    shadow.top += 1;
    ::SetTextColor(dc, kMenuGrey);
    Text(dc, text, shadow, format);
    textColour = kMenuTextColour;
  }
  ::SetTextColor(dc, textColour);
  t.left += 2;
  t.top += 2;
  Text(dc, text, t, format);
  // Set against the edge opposite the caption, in the same rectangle. An "&" in it is printed as
  // it stands, as it was measured.
  if (!item.shortcut.empty())
    Text(dc, item.shortcut + L" ", t, DT_NOPREFIX | (item.rightToLeft ? (DT_RTLREADING | DT_LEFT) : DT_RIGHT));
}

}  // namespace vsk::settings
