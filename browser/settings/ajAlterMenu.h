#pragma once
// TajAlterMenu: draws the menus of one form (its menu bar and its pop-up
// menus) in the program's own flat grey style instead of the system's.
// Off when created. The form registers its menus, and forwards
// WM_MEASUREITEM and WM_DRAWITEM to MeasureItem and DrawItem.
//
// An owner-drawn item carries, as its item data, a record of ours that
// remembers the data it had before; switching off gives it back. Captions,
// check marks, default items and separators stay in the menus themselves.

#include <windows.h>
// commctrl.h needs the types of windows.h first.
#include <commctrl.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/winbase/WinHandles.h"

namespace vsk::settings {

// Colours of the style.
inline constexpr COLORREF kMenuTextAreaColour = RGB(225, 225, 225);
inline constexpr COLORREF kMenuPictureColumnColour = RGB(209, 209, 209);  // also the menu bar's items
inline constexpr COLORREF kMenuSelectedColour = RGB(199, 207, 220);
inline constexpr COLORREF kMenuNavy = RGB(0, 0, 128);  // frame and text of a selected item
inline constexpr COLORREF kMenuTextColour = RGB(0, 0, 0);
inline constexpr COLORREF kMenuGrey = RGB(128, 128, 128);  // disabled text, default item's shadow, check frame
inline constexpr COLORREF kMenuSeparatorColour = RGB(209, 209, 209);
inline constexpr int kMenuPictureColumnWidth = 20;

// What the drawing needs to know of one item.
struct MenuItemLook {
  std::wstring caption;    // with its "&" access key marker, without the shortcut
  std::wstring shortcut;   // the text after the tab in the menu text; may be empty
  int picture = -1;        // index into the picture list, -1 for none
  bool ownBitmap = false;  // the item has a bitmap of its own
  bool barItem = false;    // an entry of the menu bar
  bool separator = false;
  bool selected = false;  // selected or hot
  bool disabled = false;
  bool checked = false;
  bool isDefault = false;
  bool rightToLeft = false;
};

class TajAlterMenu {
 public:
  explicit TajAlterMenu(HWND form);
  // Gives the system its drawing back, on menus that still exist.
  ~TajAlterMenu();
  TajAlterMenu(const TajAlterMenu&) = delete;
  TajAlterMenu& operator=(const TajAlterMenu&) = delete;

  // The form's menus: its menu bar and its pop-up menus. Not owned.
  void RegisterMenu(HMENU menu, bool isMenuBar);
  // The picture list of the menus (not owned) and the pictures of items.
  void SetImages(HIMAGELIST images);
  void SetItemPicture(UINT commandId, int pictureIndex);
  // Items that open a sub menu have no command of their own: their picture
  // goes by the sub menu.
  void SetSubMenuPicture(HMENU subMenu, int pictureIndex);

  // Switching to the state it is in does nothing.
  void SetActive(bool value);
  bool Active() const { return FActive; }
  // Marks every item of every registered menu, at any depth, owner-drawn
  // when on, and gives it back to the system's drawing when off. Run again
  // after items were added.
  void ApplyDrawHandlers();

  // True when the item is one of ours and was handled.
  bool MeasureItem(MEASUREITEMSTRUCT* mis);
  bool DrawItem(const DRAWITEMSTRUCT* dis);

  // Draws one item into rect.
  void DrawMenuItem(HDC dc, const RECT& rect, const MenuItemLook& item);

 private:
  struct ItemRecord {
    HMENU menu;
    ULONG_PTR previousData;
  };
  struct Registered {
    HMENU menu;
    bool isMenuBar;
  };
  struct LiveItem {
    MENUITEMINFOW info{};
    std::wstring text;
  };

  void Walk(HMENU menu, std::vector<const ItemRecord*>& seen, int depth);
  ItemRecord* Record(ULONG_PTR data) const;
  bool FindItem(const ItemRecord& record, LiveItem& item) const;
  MenuItemLook LookOf(const ItemRecord& record, const LiveItem& item) const;
  bool IsMenuBar(HMENU menu) const;
  HFONT Font(bool rightToLeft);

  HWND FForm;
  bool FActive = false;
  std::vector<Registered> menus_;
  HIMAGELIST images_ = nullptr;
  std::map<UINT, int> itemPictures_;
  std::map<HMENU, int> subMenuPictures_;
  std::unordered_map<ULONG_PTR, std::unique_ptr<ItemRecord>> records_;
  win::UniqueFont font_;
  win::UniqueFont rtlFont_;
};

// The middle of a height, halves rounded to the even pixel.
int HalfRoundedToEven(int height);

}  // namespace vsk::settings
