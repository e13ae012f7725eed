#pragma once
// A small form for the menu tests: it forwards the owner-drawn menu
// messages to its TajAlterMenu, and commands to a callback.

#include <windows.h>

#include <functional>

#include "browser/settings/ajAlterMenu.h"
#include "browser/winbase/Window.h"

namespace vsk::settings::test {

class MenuForm final : public win::Window {
 public:
  HWND Make(HMENU bar = nullptr) {
    RegisterClass(L"vskSettingsMenuForm");
    return Create(L"vskSettingsMenuForm", 0, L"Men\u00fc", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, bar);
  }
  TajAlterMenu* alterMenu = nullptr;
  std::function<bool(UINT)> onCommand;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_MEASUREITEM:
        if (alterMenu && alterMenu->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp))) return TRUE;
        break;
      case WM_DRAWITEM:
        if (alterMenu && alterMenu->DrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lp))) return TRUE;
        break;
      case WM_COMMAND:
        if (onCommand && onCommand(LOWORD(wp))) return 0;
        break;
    }
    return Default(msg, wp, lp);
  }
};

}  // namespace vsk::settings::test
