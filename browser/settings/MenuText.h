#pragma once
// The text of a menu item, asked of the menu itself: GetMenuString gives
// nothing for owner-drawn items, GetMenuItemInfo gives their text as well.

#include <windows.h>

#include <string>

namespace vsk::settings {

// The item at position item (byPosition) or with command id item; empty
// when there is no such item or it has no text.
std::wstring MenuItemText(HMENU menu, UINT item, bool byPosition);

}  // namespace vsk::settings
