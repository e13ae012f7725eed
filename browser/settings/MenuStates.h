#pragma once
// Check marks of a menu's items, stored as REG_DWORD 1/0 values named after
// the items' captions in a key below HKEY_CURRENT_USER.

#include <windows.h>

#include <string>

namespace vsk::settings {

// save: writes every item's check mark (creating the key). Otherwise reads
// them back: an item whose stored mark differs from its own gets its
// command sent to owner (WM_COMMAND), whose handler flips the mark.
// Sub menus are walked with the same key; separators are skipped. A key
// that cannot be opened does nothing. Data errors of the accessor
// (ERegistryException) propagate; marks restored until then stay.
void StoreMenuStates(HWND owner, HMENU menu, const std::string& keyPath, bool save);

// The value name of an item: its caption without the access-key marker
// ("&&" stands for "&") and without the shortcut after a tab.
std::string MenuStateName(const std::wstring& caption);

}  // namespace vsk::settings
