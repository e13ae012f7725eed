// Puts the main window on the screen in a given state, for a look or a
// screenshot: a demonstration key under HKCU\Software\vsk-tests\show with
// values of every kind, selected, and optionally one of its rows clicked
// ("-" for none) and one menu opened: a menu of the bar by its access key
// (r for "&Registry", o for "&Optionen"), or the tree's pop-up menu through
// a right-button press on the selected node; "own" draws the menus in the
// program's own style.
//   BrowserShow.exe [seconds] [value name to click] [r|o|tree] [own]
// The key is removed when the window closes or the time is up.

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "browser/winbase/WinText.h"
#include "browser/window/ajRegistryBrowser.h"

namespace {

constexpr char kDemo[] = "Software\\vsk-tests\\show";

void Set(HKEY k, const wchar_t* name, DWORD type, std::vector<BYTE> data) {
  ::RegSetValueExW(k, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// A string of the string types as the registry keeps it (UTF-16); \0 in
// the text separates the strings of a REG_MULTI_SZ.
void SetText(HKEY k, const wchar_t* name, DWORD type, std::wstring_view text) {
  std::vector<BYTE> data;
  for (wchar_t c : text) data.insert(data.end(), {static_cast<BYTE>(c & 0xff), static_cast<BYTE>(c >> 8)});
  data.insert(data.end(), {0, 0});
  Set(k, name, type, data);
}

void MakeDemoKey() {
  using namespace std::string_view_literals;
  HKEY k = nullptr;
  ::RegCreateKeyExW(HKEY_CURRENT_USER, vsk::win::WideFromUtf8(kDemo).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                    &k, nullptr);
  SetText(k, L"", REG_SZ, L"Demo");
  Set(k, L"Anzahl", REG_DWORD, {0x1a, 0, 0, 0});
  Set(k, L"Maske", REG_DWORD, {0xff, 0xff, 0xff, 0xff});
  Set(k, L"BigEndian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 0x1a});
  std::vector<BYTE> bytes;
  for (int i = 0; i < 64; ++i) bytes.push_back(static_cast<BYTE>(i * 7 + 0x20));
  Set(k, L"Bytes", REG_BINARY, bytes);
  Set(k, L"Leer", REG_BINARY, {});
  SetText(k, L"Liste", REG_MULTI_SZ, L"eins\0zwei\0"sv);
  SetText(k, L"Pfad", REG_EXPAND_SZ, L"%SystemRoot%");
  SetText(k, L"Schl\u00fcssel", REG_SZ, L"\u00dcber alles");
  SetText(k, L"\u041f\u0440\u0438\u0432\u0435\u0442", REG_SZ,
          L"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440");
  Set(k, L"Gro\u00df", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  HKEY sub = nullptr;
  for (const wchar_t* name : {L"Alpha", L"beta", L"Gamma\\Tiefer", L"\u0141ukasz", L"Lukasz"}) {
    ::RegCreateKeyExW(k, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    ::RegCloseKey(sub);
  }
  ::RegCloseKey(k);
}

}  // namespace

int main(int argc, char** argv) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::string click = argc > 2 && std::string(argv[2]) != "-" ? argv[2] : "";
  const std::string menu = argc > 3 ? argv[3] : "";
  const bool ownStyle = argc > 4 && std::string(argv[4]) == "own";
  MakeDemoKey();
  {
    vsk::browser::TfrmRegBrowser form;
    form.Create();
    form.Show(SW_SHOWNORMAL);
    form.GotoRegPath(std::string("HKCU\\") + kDemo);
    if (!click.empty()) {
      HWND list = form.lvRegistry();
      const std::wstring wanted = vsk::win::WideFromUtf8(click);
      for (int i = 0; i < ListView_GetItemCount(list); ++i) {
        wchar_t text[256]{};
        ListView_GetItemText(list, i, 0, text, 256);
        if (wanted == text) {
          ListView_SetItemState(list, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
          form.lvRegistryClick();
        }
      }
    }
    if (ownStyle) form.mnuXPMenuClick(vsk::browser::IDM_XPMENU);
    if (menu.size() == 1) {
      ::PostMessageW(form.hwnd(), WM_SYSCOMMAND, SC_KEYMENU, static_cast<unsigned char>(menu[0]));
    } else if (menu == "tree") {
      RECT rc{};
      HTREEITEM node = TreeView_GetSelection(form.tvRegistry());
      TreeView_GetItemRect(form.tvRegistry(), node, &rc, TRUE);
      const LPARAM at = MAKELPARAM(rc.left + 4, rc.top + 4);
      ::PostMessageW(form.tvRegistry(), WM_RBUTTONDOWN, MK_RBUTTON, at);
      ::PostMessageW(form.tvRegistry(), WM_RBUTTONUP, 0, at);
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end && ::IsWindow(form.hwnd())) {
      if (!vsk::win::PumpMessages()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ::RegDeleteTreeW(HKEY_CURRENT_USER, vsk::win::WideFromUtf8(kDemo).c_str());
  return 0;
}
