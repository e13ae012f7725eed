// "Im Browser zeigen" with the real main window: the hit's key becomes the
// main window's current key.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <chrono>

#include "browser/registry/MemoryRegistry.h"
#include "browser/search/untSearch.h"
#include "browser/window/ajRegistryBrowser.h"
#include "browser/window/WinText.h"
#include "browser/window/tests/ScriptedUi.h"

namespace vsk::search {
namespace {

using F = TfrmSearch;

TEST(SearchWithMainWindow, ImBrowserZeigenSelectsTheKeyInTheMainWindow) {
  reg::MemoryRegistry memory;
  memory.SetString("HKCU\\Software\\vskSuchziel\\Innen", "Wert", "Daten");
  reg::ScopedApi scoped(memory);
  win::test::ScriptedUi ui;

  browser::TfrmRegBrowser main;
  ASSERT_NE(main.Create(), nullptr);
  // Never mapped: without a window manager Wine waits for a shown window to go.
  main.Show(SW_HIDE);
  F search(main.hwnd(), [&main](const std::string& path) { return main.GotoRegPath(path); });
  ASSERT_NE(search.Create(), nullptr);
  main.SetSearchWindow(search.hwnd());

  ::SendMessageW(search.Control(F::idCmbKeys), CB_SETCURSEL, 2, 0);
  ::SetWindowTextW(search.Control(F::idEdtSearch), L"innen");
  ::SendMessageW(search.Control(F::idCheckBox1), BM_CLICK, 0, 0);
  ::SendMessageW(search.Control(F::idBtnSearch), BM_CLICK, 0, 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (search.WorkerExists() && std::chrono::steady_clock::now() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    win::PumpMessages();
  }
  ASSERT_FALSE(search.WorkerExists());
  HWND list = search.Control(F::idListView1);
  ASSERT_EQ(ListView_GetItemCount(list), 1);
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ::SendMessageW(search.hwnd(), WM_COMMAND, MAKEWPARAM(F::idImBrowserzeigen1, 0), 0);

  EXPECT_EQ(main.PathManager().RegPath, "HKCU\\Software\\vskSuchziel\\Innen");
  wchar_t field[128] = {};
  ::GetWindowTextW(main.edRegPath(), field, 128);
  EXPECT_STREQ(field, L"HKCU\\Software\\vskSuchziel\\Innen");
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace vsk::search
