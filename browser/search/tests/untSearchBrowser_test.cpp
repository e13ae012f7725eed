// "Im Browser zeigen" with the real main window: the hit's key becomes the
// main window's current key.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "browser/registry/testing/MemoryRegistry.h"
#include "browser/registry/testing/UnicodeFixture.h"
#include "browser/search/untSearch.h"
#include "browser/settings/testing/SettingsAside.h"
#include "browser/winbase/WinText.h"
#include "browser/winbase/testing/ScriptedUi.h"
#include "browser/window/ajRegistryBrowser.h"

namespace vsk::search {
namespace {

using F = TfrmSearch;

// The real main window and the search window beside it, on the in-memory
// registry or on the real one.
class SearchWithMainWindow : public ::testing::Test {
 protected:
  // GoogleTest default-constructs a fixture, so the plain fixture runs in memory and a derived one
  // passes false. The body runs after the members below are constructed, so the main window object
  // already exists here, but its window is created only in Open.
  explicit SearchWithMainWindow(bool inMemory = true) {
    if (inMemory) {
      scoped = std::make_unique<reg::ScopedApi>(memory);
    } else {
      // Needed only on the real registry, where the windows' settings would otherwise be written
      // among the user's own.
      aside = std::make_unique<settings::test::SettingsAside>("Software\\vsk-tests-settings-aside-search");
    }
  }

  // ASSERT macros only return from the function they stand in, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop the test too. The main window comes first because the search
  // window is constructed with its handle.
  void Open(int showCommand) {
    ASSERT_NE(main.Create(), nullptr);
    main.Show(showCommand);
    search = std::make_unique<F>(main.hwnd(), [this](const std::string& path) { return main.GotoRegPath(path); });
    ASSERT_NE(search->Create(), nullptr);
    // Possible only after Create, when the search window has a handle to pass on.
    main.SetSearchWindow(search->hwnd());
  }
  // Presses "Suchen" and handles messages until the worker has ended.
  bool SearchToTheEnd() {
    ::SendMessageW(search->Control(F::idBtnSearch), BM_CLICK, 0, 0);
    // A steady clock keeps the limit at 15 seconds even if the system time is changed during the
    // run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // A worker exists until its finish message has been handled on this thread, not merely until
    // the job returns. Sleeping here without pumping would therefore run into the deadline, even
    // with the search long done.
    while (search->WorkerExists() && std::chrono::steady_clock::now() < end) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      win::PumpMessages();
    }
    // False means the deadline passed with the worker still there, which the callers' ASSERT_TRUE
    // turns into a failure.
    return !search->WorkerExists();
  }

  // Declared first and so destroyed last, because the scoped API refers to it. The order of these
  // members matters: destruction runs from the search window back through the main window to the
  // registry.
  reg::MemoryRegistry memory;
  // Both outlive the windows, which write their settings when they go.
  std::unique_ptr<reg::ScopedApi> scoped;
  std::unique_ptr<settings::test::SettingsAside> aside;
  // Stands before the windows so that it is still there while they are destroyed. The tests check
  // at their end that its list of boxes stayed empty.
  win::test::ScriptedUi ui;
  browser::TfrmRegBrowser main;
  std::unique_ptr<F> search;
};

TEST_F(SearchWithMainWindow, ImBrowserZeigenSelectsTheKeyInTheMainWindow) {
  // One value only, because the walk tests a key once for each of its values: a key name that
  // matches gives as many rows as the key has values. Innen with one value gives the single row
  // expected below.
  memory.SetString("HKCU\\Software\\vskSuchziel\\Innen", "Wert", "Daten");
  // Never mapped: without a window manager Wine waits for a shown window to go.
  ASSERT_NO_FATAL_FAILURE(Open(SW_HIDE));

  ::SendMessageW(search->Control(F::idCmbKeys), CB_SETCURSEL, 2, 0);
  ::SetWindowTextW(search->Control(F::idEdtSearch), L"innen");
  ::SendMessageW(search->Control(F::idCheckBox1), BM_CLICK, 0, 0);
  ASSERT_TRUE(SearchToTheEnd());
  HWND list = search->Control(F::idListView1);
  ASSERT_EQ(ListView_GetItemCount(list), 1);
  // The command sent next carries no row number, so the selection has to say which hit is meant.
  ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ::SendMessageW(search->hwnd(), WM_COMMAND, MAKEWPARAM(F::idImBrowserzeigen1, 0), 0);

  // The main window writes the root in its short form, HKCU, although result rows carry the long
  // name HKEY_CURRENT_USER.
  EXPECT_EQ(main.PathManager().RegPath, "HKCU\\Software\\vskSuchziel\\Innen");
  wchar_t field[128] = {};
  ::GetWindowTextW(main.edRegPath(), field, 128);
  EXPECT_STREQ(field, L"HKCU\\Software\\vskSuchziel\\Innen");
  EXPECT_TRUE(ui.boxes.empty());
}

// Which of two top-level windows stands in front of the other.
bool InFrontOf(HWND a, HWND b) {
  // The walk starts at the topmost top-level window and goes down the Z order, so whichever of the
  // two is met first is in front.
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w == a) return true;
    if (w == b) return false;
  }
  // Neither window was met, which counts as not in front.
  return false;
}

// Runs with visible windows, since Z order, foreground and focus are what is tested. Wert has a
// sibling value created before it and one after it, so selecting just the first or last row would
// not pass.
TEST_F(SearchWithMainWindow, ADoubleClickOnAResultShowsItsKeyAndValueRowWithTheMainWindowInFront) {
  memory.SetString("HKCU\\Software\\vskSuchziel\\Innen", "Anderer", "x");
  memory.SetString("HKCU\\Software\\vskSuchziel\\Innen", "Wert", "Daten");
  memory.SetString("HKCU\\Software\\vskSuchziel\\Innen", "Zuletzt", "y");
  // A key without values still gives one row, with an empty value name, because the walk tests
  // such a key once by itself. It covers the case where there is no value row to select.
  memory.CreateKey("HKCU\\Software\\vskSuchziel\\Leer");
  ASSERT_NO_FATAL_FAILURE(Open(SW_SHOWNORMAL));
  search->SetShowInBrowser(
      [this](const std::string& path, const std::string& value) { main.ShowInBrowser(path, value); });
  // Windows keeps an owned window in front of its owner (Wine does not), so
  // the search window must not be owned by the main window.
  EXPECT_EQ(::GetWindow(search->hwnd(), GW_OWNER), nullptr);
  HWND list = search->Control(F::idListView1);
  ::SendMessageW(search->Control(F::idCmbKeys), CB_SETCURSEL, 2, 0);

  struct Case {
    int option;
    const wchar_t* text;
    const char* path;
    const wchar_t* row;  // the value row selected, or none
  };
  const Case cases[] = {
      {F::idCheckBox2, L"wert", "HKCU\\Software\\vskSuchziel\\Innen", L"Wert"},
      {F::idCheckBox1, L"leer", "HKCU\\Software\\vskSuchziel\\Leer", nullptr},
  };
  // Both cases use the same two windows, so each pass sets its options anew and must not rely on
  // what the pass before left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (int id : {F::idCheckBox1, F::idCheckBox2})
      ::SendMessageW(search->Control(id), BM_SETCHECK, id == c.option ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK changes the box without notifying the parent, unlike BM_CLICK, so the click
    // handler is called by hand.
    search->CheckBox1Click();
    ::SetWindowTextW(search->Control(F::idEdtSearch), c.text);
    ASSERT_TRUE(SearchToTheEnd());
    ASSERT_EQ(ListView_GetItemCount(list), 1);
    // After the first pass the main window is in front. Bringing the search window forward again
    // keeps the later check from passing on the old order.
    search->Show();
    ASSERT_TRUE(InFrontOf(search->hwnd(), main.hwnd()));

    // The first click selects the row, the second makes it a double-click.
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    RECT r{};
    // The label's rectangle gives a point that surely lies on the row: 4 pixels in from its left
    // edge and halfway down.
    ASSERT_TRUE(ListView_GetItemRect(list, 0, &r, LVIR_LABEL));
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2));

    EXPECT_EQ(main.PathManager().RegPath, c.path);
    EXPECT_TRUE(InFrontOf(main.hwnd(), search->hwnd()));
    EXPECT_EQ(::GetForegroundWindow(), main.hwnd());
    HWND values = main.lvRegistry();
    // Starting from -1 looks through the list from its first row; the result is -1 when no row is
    // selected.
    const int selected = ListView_GetNextItem(values, -1, LVNI_SELECTED);
    if (c.row) {
      ASSERT_GE(selected, 0);
      wchar_t name[64] = {};
      ListView_GetItemText(values, selected, 0, name, 64);
      EXPECT_STREQ(name, c.row);
      // Searching on from the selected row must find nothing, so the value row is the only one
      // selected.
      EXPECT_EQ(ListView_GetNextItem(values, selected, LVNI_SELECTED), -1);
      EXPECT_EQ(::GetFocus(), values);
    } else {
      // With no value to show, nothing may be selected in the value list, and the focus belongs in
      // the key tree.
      EXPECT_EQ(selected, -1);
      EXPECT_EQ(::GetFocus(), main.tvRegistry());
    }
  }
  EXPECT_TRUE(ui.boxes.empty());
}

class SearchInTheRegistry : public SearchWithMainWindow {
 protected:
  SearchInTheRegistry() : SearchWithMainWindow(false) {}
};

// Each of the four keys would match "treffer", but only two lie below Ziel. Treffer3 is under a
// sibling and Treffer4 directly under the base, so a search starting too high would show up as
// extra rows. The process number keeps parallel runs apart.
TEST_F(SearchInTheRegistry, TheSelectedKeyEntryFindsOnlyRowsBelowTheKeySelectedInTheMainWindow) {
  const std::string base = "Software\\vsk-tests\\search-below-" + std::to_string(::GetCurrentProcessId());
  for (const char* key : {"\\Ziel\\Treffer1", "\\Ziel\\Innen\\Treffer2", "\\Nachbar\\Treffer3", "\\Treffer4"}) {
    HKEY k = nullptr;
    // RegCreateKeyExW also creates the missing keys on the way, so Ziel, Innen and Nachbar need no
    // calls of their own.
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, win::WideFromUtf8(base + key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ::RegCloseKey(k);
  }
  // A destructor cleans up even when a failed ASSERT leaves the test early.
  struct Cleanup {
    std::string key;
    ~Cleanup() {
      ::RegDeleteTreeW(HKEY_CURRENT_USER, win::WideFromUtf8(key).c_str());
      ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\vsk-tests");  // only when empty
    }
  } cleanup{base};

  ASSERT_NO_FATAL_FAILURE(Open(SW_HIDE));
  search->SetSelectedKey([this] { return main.SelectedKeyPath(); });
  ASSERT_TRUE(main.GotoRegPath("HKCU\\" + base + "\\Ziel"));
  ::SendMessageW(search->Control(F::idCmbKeys), CB_SETCURSEL, kSelectedKeyEntry, 0);
  ::SetWindowTextW(search->Control(F::idEdtSearch), L"treffer");
  ::SendMessageW(search->Control(F::idCheckBox1), BM_CLICK, 0, 0);
  ASSERT_TRUE(SearchToTheEnd());

  std::vector<std::string> keys;
  for (const reg::TResultRow& row : search->Rows()) {
    EXPECT_EQ(row.Root, "HKEY_CURRENT_USER");
    keys.push_back(row.Key);
  }
  // The walk finishes everything below one subkey before it takes the next, so Treffer2 inside
  // Innen comes before Treffer1. Ziel itself does not contain the search text, and the keys are
  // given without their root.
  EXPECT_EQ(keys, (std::vector<std::string>{base + "\\Ziel\\Innen\\Treffer2", base + "\\Ziel\\Treffer1"}));
  EXPECT_EQ(search->StatusText(1), L"2 Treffer");
  EXPECT_TRUE(ui.boxes.empty());
}

// A hit of another script, shown in the main window through "Im Browser
// zeigen" and the double-click: its own key and its own value row, never
// its twin's.
TEST_F(SearchInTheRegistry, AHitOfAnyScriptShowsItsOwnKeyAndValueRow) {
  const std::wstring sub = L"Software\\vsk-tests\\search-show-" + std::to_wstring(::GetCurrentProcessId());
  reg::test::UnicodeFixture fixture(sub);
  ASSERT_TRUE(fixture.Imported());
  ASSERT_NO_FATAL_FAILURE(Open(SW_HIDE));
  search->SetShowInBrowser(
      [this](const std::string& path, const std::string& value) { main.ShowInBrowser(path, value); });
  // Whole value names below the fixture's key, shown in the main window.
  ASSERT_TRUE(main.GotoRegPath("HKCU\\" + win::Utf8FromWide(sub)));
  search->SetSelectedKey([this] { return main.SelectedKeyPath(); });
  ::SendMessageW(search->Control(F::idCmbKeys), CB_SETCURSEL, kSelectedKeyEntry, 0);
  ::SendMessageW(search->Control(F::idCheckBox2), BM_CLICK, 0, 0);
  ::SendMessageW(search->Control(F::idCheckBox4), BM_CLICK, 0, 0);
  // Some values have a twin under the same key: Łukasz beside Lukasz, and 中文 beside two literal
  // question marks, which is what a lossy conversion to an ANSI code page makes of it. A
  // conversion on the way would show the wrong row.
  struct Case {
    std::wstring value, key;
  } cases[] = {
      {L"\u0141ukasz", L"\u0141ukasz"}, {L"Lukasz", L"\u0141ukasz"},
      {L"??", L"\u4e2d\u6587"},         {L"\u4e2d\u6587", L"\u4e2d\u6587"},
      {L"\U0001F600", L"\U0001F600"},   {L"\u05e9\u05dc\u05d5\u05dd", L"\u05e9\u05dc\u05d5\u05dd"},
  };
  HWND list = search->Control(F::idListView1);
  for (const Case& c : cases) {
    SCOPED_TRACE(win::Utf8FromWide(c.value));
    // The search starts at the key selected in the main window, and the pass before moved that
    // selection to its hit. Without going back, the next search would cover only that key.
    ASSERT_TRUE(main.GotoRegPath("HKCU\\" + win::Utf8FromWide(sub)));
    ::SetWindowTextW(search->Control(F::idEdtSearch), c.value.c_str());
    ASSERT_TRUE(SearchToTheEnd());
    // Exactly one hit shows that the whole match keeps twins apart: Lukasz must not also find
    // Łukasz.
    ASSERT_EQ(ListView_GetItemCount(list), 1);
    const std::string path = "HKCU\\" + win::Utf8FromWide(fixture.Sub(c.key));
    ListView_SetItemState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ::SendMessageW(search->hwnd(), WM_COMMAND, MAKEWPARAM(F::idImBrowserzeigen1, 0), 0);
    EXPECT_EQ(main.PathManager().RegPath, path) << "Im Browser zeigen";
    // Leaves the hit again, so that the check after the double-click cannot pass on what the menu
    // command did.
    ASSERT_TRUE(main.GotoRegPath("HKCU\\" + win::Utf8FromWide(sub)));
    search->ListView1DblClick(0);
    EXPECT_EQ(main.PathManager().RegPath, path) << "the double-click";
    EXPECT_EQ(win::WindowText(main.edRegPath()), win::WideFromUtf8(path));
    HWND values = main.lvRegistry();
    const int selected = ListView_GetNextItem(values, -1, LVNI_SELECTED);
    ASSERT_GE(selected, 0);
    wchar_t name[64] = {};
    ListView_GetItemText(values, selected, 0, name, 64);
    EXPECT_EQ(std::wstring(name), c.value);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

// The search window on the real registry: string data are found as the
// registry holds them and in the escaped form the list shows them in, and
// the whole match, like the part match, takes a name or a datum in any
// letter case of its script.
TEST_F(SearchInTheRegistry, DataAsHeldAndWholeNamesInAnyLetterCaseAreFound) {
  const std::wstring sub = L"Software\\vsk-tests\\search-fold-" + std::to_wstring(::GetCurrentProcessId());
  // The size passed counts the terminating zero and is in bytes: "mir" is stored as (3 + 1) * 2 =
  // 8 bytes. RegSetKeyValueW creates the key if it is not there yet.
  auto set = [&](const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    const std::wstring path = sub + L"\\" + key;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), REG_SZ, text.c_str(),
                                static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  };
  ::RegDeleteTreeW(HKEY_CURRENT_USER, sub.c_str());
  struct Cleanup {
    std::wstring key;
    ~Cleanup() {
      ::RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
      ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\vsk-tests");  // only when empty
    }
  } cleanup{sub};
  set(L"Shell", L"Verb", L"Directory\\ContextMenus\\MenuPowerShell");
  set(L"Shell", L"Anders", L"Directory\\Background");
  set(L"\u041f\u0440\u0438\u0432\u0435\u0442", L"\u041f\u0440\u0438\u0432\u0435\u0442", L"mir");  // Привет
  set(L"\u041f\u0440\u0438\u0432\u0435\u0442", L"\u03c3", L"\u03a3\u03bf\u03c6\u03af\u03b1");     // σ = Σοφία

  ASSERT_NO_FATAL_FAILURE(Open(SW_HIDE));
  ASSERT_TRUE(main.GotoRegPath("HKCU\\" + win::Utf8FromWide(sub)));
  search->SetSelectedKey([this] { return main.SelectedKeyPath(); });
  ::SendMessageW(search->Control(F::idCmbKeys), CB_SETCURSEL, kSelectedKeyEntry, 0);
  const std::wstring key = L"|HKEY_CURRENT_USER|" + sub + L"\\";
  const std::wstring privet = L"\u041f\u0440\u0438\u0432\u0435\u0442";
  // The stored text has single backslashes, while the row shows each one doubled; the literal
  // doubles them once more for C++.
  const std::wstring verb = L"REG_SZ" + key + L"Shell|Verb|Directory\\\\ContextMenus\\\\MenuPowerShell";
  // The привет case expects two rows because its key name matches and the key holds two values.
  // Their data column stays empty, since data are filled in only when string data were searched.
  // The case with ΐ expects no row: it is a different letter from ί, not another case of it,
  // whereas Ί in the last case does fold to ί.
  struct Case {
    std::wstring text;
    std::vector<int> options;
    bool whole;
    std::vector<std::wstring> rows;  // Typ|Root|Schlüssel|Wert|Daten
  } cases[] = {
      {L"Directory\\ContextMenus", {F::idCheckBox3}, false, {verb}},
      {L"directory\\\\contextmenus", {F::idCheckBox3}, false, {verb}},
      {L"DIRECTORY\\CONTEXTMENUS\\MENUPOWERSHELL", {F::idCheckBox3}, true, {verb}},
      {L"Directory\\\\ContextMenus\\\\MenuPowerShell", {F::idCheckBox3}, true, {verb}},
      {L"\u043f\u0440\u0438\u0432\u0435\u0442",  // привет
       {F::idCheckBox1, F::idCheckBox2},
       true,
       {L"REG_SZ" + key + privet + L"|" + privet + L"|", L"REG_SZ" + key + privet + L"|\u03c3|"}},
      {L"\u03a3", {F::idCheckBox2}, true, {L"REG_SZ" + key + privet + L"|\u03c3|"}},  // Σ finds σ
      {L"\u03c3\u03bf\u03c6\u0390\u03b1", {F::idCheckBox3}, true, {}},                // ΐ is no ί
      {L"\u03c3\u039f\u03a6\u038a\u0391",
       {F::idCheckBox3},
       true,
       {L"REG_SZ" + key + privet + L"|\u03c3|\u03a3\u03bf\u03c6\u03af\u03b1"}},
  };
  HWND list = search->Control(F::idListView1);
  for (const Case& c : cases) {
    SCOPED_TRACE(win::Utf8FromWide(c.text));
    for (int id : {F::idCheckBox1, F::idCheckBox2, F::idCheckBox3})
      ::SendMessageW(search->Control(id), BM_SETCHECK,
                     std::count(c.options.begin(), c.options.end(), id) ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(search->Control(F::idCheckBox4), BM_SETCHECK, c.whole ? BST_CHECKED : BST_UNCHECKED, 0);
    search->CheckBox1Click();
    ::SetWindowTextW(search->Control(F::idEdtSearch), c.text.c_str());
    ASSERT_TRUE(SearchToTheEnd());
    std::vector<std::wstring> rows;
    for (int i = 0; i < ListView_GetItemCount(list); ++i) {
      std::wstring line;
      // Joins the five columns with bars in the order Typ, Root, Key, Value, Data, so an empty
      // column still leaves its bar and a shifted one is noticed.
      for (int column = 0; column < 5; ++column) {
        wchar_t buf[512] = {};
        ListView_GetItemText(list, i, column, buf, 512);
        line += std::wstring(column ? L"|" : L"") + buf;
      }
      rows.push_back(line);
    }
    // Sorting both sides makes the comparison independent of the order in which the registry lists
    // values, while a missing, extra or repeated row still fails.
    std::sort(rows.begin(), rows.end());
    std::vector<std::wstring> expected = c.rows;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
  }
  EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
}  // namespace vsk::search
