/*
 * Walks a menu depth first and either writes the check mark of each item under its caption or
 * brings the marks in line with the stored ones. The menu is never changed here: restoring relies
 * on the owner's command handler to toggle the item.
 */
#include "browser/settings/MenuStates.h"

#include "browser/registry/NTReg.h"
#include "browser/settings/MenuText.h"
#include "browser/winbase/WinText.h"

namespace vsk::settings {

std::string MenuStateName(const std::wstring& caption) {
  std::wstring name;
  // "&Save && Exit", a tab and "Ctrl+S" give "Save & Exit".
  for (std::size_t i = 0; i < caption.size() && caption[i] != L'\t'; ++i) {
    if (caption[i] == L'&') {
      if (i + 1 < caption.size() && caption[i + 1] == L'&') name += L'&', ++i;
      continue;
    }
    name += caption[i];
  }
  return win::Utf8FromWide(name);
}

void StoreMenuStates(HWND owner, HMENU menu, const std::string& keyPath, bool save) {
  reg::TNTRegistry registry;  // closes its key also when an error escapes
  registry.SetRootKey(reg::kCurrentUser);
  if (!registry.OpenKey(keyPath, save)) return;
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &mii)) continue;
    if (mii.hSubMenu) {
      // The nested call opens the key for itself. Items with equal captions share one value,
      // whichever sub menu they are in.
      StoreMenuStates(owner, mii.hSubMenu, keyPath, save);
      continue;
    }
    if (mii.fType & MFT_SEPARATOR) continue;
    std::string name = MenuStateName(MenuItemText(menu, static_cast<UINT>(i), true));
    if (name == "-") continue;
    bool checked = (mii.fState & MFS_CHECKED) != 0;
    if (save) {
      // SendMessage returns after the handler has run, so the commands take effect one by one in
      // menu order.
      registry.WriteBool(name, checked);
    } else if (registry.ValueExists(name) && registry.ReadBool(name) != checked) {
      ::SendMessageW(owner, WM_COMMAND, MAKEWPARAM(mii.wID, 0), 0);
    }
  }
  registry.CloseKey();
}

}  // namespace vsk::settings
