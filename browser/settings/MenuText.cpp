/*
 * Fetches a menu item's caption in two calls, one for its length and one for the characters.
 */
#include "browser/settings/MenuText.h"

namespace vsk::settings {

std::wstring MenuItemText(HMENU menu, UINT item, bool byPosition) {
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STRING;
  if (!::GetMenuItemInfoW(menu, item, byPosition, &mii) || mii.cch == 0) return {};
  // The reported length leaves out the terminating zero, but the buffer size passed in must
  // include it.
  std::wstring text(mii.cch + 1, L'\0');
  mii.dwTypeData = text.data();
  mii.cch = static_cast<UINT>(text.size());
  if (!::GetMenuItemInfoW(menu, item, byPosition, &mii)) return {};
  text.resize(mii.cch);
  return text;
}

}  // namespace vsk::settings
