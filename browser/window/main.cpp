// vskRegistryBrowser: the main window, the search window beside it
// (hidden), and the message loop until the main window closes.

#include <windows.h>
#include <commctrl.h>

#include "browser/search/untSearch.h"
#include "browser/winbase/UiServices.h"
#include "browser/window/ajRegistryBrowser.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  INITCOMMONCONTROLSEX icc{sizeof icc,
                           ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
  ::InitCommonControlsEx(&icc);
  vsk::win::SetAppTitle(L"vskRegistryBrowser");

  vsk::browser::TfrmRegBrowser frmRegBrowser;
  if (!frmRegBrowser.Create()) return 1;
  // Set only once the window exists. The loop below ends on a quit message, so without this the
  // process would stay alive after the main window was gone.
  frmRegBrowser.SetQuitOnDestroy(true);

  // The callbacks hold frmRegBrowser by reference, so it has to be declared before frmSearch:
  // locals are destroyed in reverse order.
  vsk::search::TfrmSearch frmSearch(frmRegBrowser.hwnd(),
                                    [&](const std::string& path) { return frmRegBrowser.GotoRegPath(path); });
  frmSearch.SetShowInBrowser(
      [&](const std::string& path, const std::string& valueName) { frmRegBrowser.ShowInBrowser(path, valueName); });
  frmSearch.SetSelectedKey([&] { return frmRegBrowser.SelectedKeyPath(); });
  frmSearch.Create();
  frmRegBrowser.SetSearchWindow(frmSearch.hwnd());

  frmRegBrowser.Show(showCommand);

  MSG msg;
  // Zero means WM_QUIT and -1 an error; comparing with > 0 ends the loop on both.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    HWND main = frmRegBrowser.hwnd();
    // The search window gets first pick, so Tab, Enter and Esc work there as in a dialog. Messages
    // it takes must not be translated or dispatched again.
    if (frmSearch.hwnd() && ::IsDialogMessageW(frmSearch.hwnd(), &msg)) continue;
    // Accelerators apply only to messages for the main window or its children; keys typed in
    // another window never trigger its commands.
    if (main && (msg.hwnd == main || ::IsChild(main, msg.hwnd)) &&
        ::TranslateAcceleratorW(main, frmRegBrowser.Accelerators(), &msg))
      continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
