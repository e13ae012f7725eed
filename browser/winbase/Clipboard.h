#pragma once
// Text for other programs, through the clipboard.

#include <windows.h>

#include <string>

namespace vsk::win {

// Puts text on the clipboard as Unicode text (the system offers it as ANSI
// text too). False when the clipboard could not be had or written.
bool SetClipboardText(HWND owner, const std::wstring& text);

}  // namespace vsk::win
