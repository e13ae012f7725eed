/*
 * Runs TajRecentKeys against real menus, a real window and a scratch registry key. A test seeds
 * stored values, builds the object with Make, changes the list through UpdateBookmark or a sent
 * WM_COMMAND, and then compares three views of the same state: List(), the popup's captions and
 * the values in the key. Seeding has to come before Make, because the list is read when the object
 * is built. Destroying the object writes the list back, so some tests reset it early and look at
 * the key afterwards.
 */
#include "browser/settings/ajRecentKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/settings/ajAlterMenu.h"
#include "browser/settings/tests/MenuFixture.h"
#include "browser/settings/tests/ScratchKey.h"

namespace vsk::settings {
namespace {

// Doubles as the marker in the bar: the bookmarks popup is put back in front of the item with this
// id. It has to stay outside the command range that starts at kFirst.
constexpr UINT kAbout = 300;
constexpr UINT kFirst = TajRecentKeys::kFirstCommand;

// Reads a caption by position, not by command id. The zeroed buffer makes a failed call come back
// as an empty string, and captions beyond 255 characters are cut, since cch counts the terminator.
std::wstring CaptionAt(HMENU menu, UINT pos) {
  wchar_t text[256]{};
  MENUITEMINFOW mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = text;
  mii.cch = 256;
  ::GetMenuItemInfoW(menu, pos, TRUE, &mii);
  return text;
}

// Runs against the real registry, in a key of its own below the settings root.
class RecentKeysTest : public ::testing::Test {
 protected:
  // Builds a bar of Registry (0), About (1) and the bookmarks popup (2). The popup starts behind
  // About, so finding it at position 1 later proves that it was taken out and inserted again.
  void SetUp() override {
    bar = ::CreateMenu();
    HMENU registry = ::CreatePopupMenu();
    ::AppendMenuW(registry, MF_STRING, 1, L"&Beenden");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(registry), L"&Registry");
    ::AppendMenuW(bar, MF_STRING, kAbout, L"&\u00dcber");
    popup = ::CreatePopupMenu();
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), L"&Lesezeichen");
    ASSERT_NE(form.Make(bar), nullptr);
    // Commands can reach the form before Make or after a reset, hence the null check; they then
    // count as not handled.
    form.onCommand = [this](UINT id) { return recent && recent->HandleCommand(id); };
  }
  // Saving on destruction needs the scratch key, and the menu handles belong to a form that must
  // still exist, so the object goes first.
  void TearDown() override { recent.reset(); }

  void Make(TajAlterMenu* alterMenu = nullptr) {
    recent = std::make_unique<TajRecentKeys>(form.hwnd(), bar, popup, kAbout, alterMenu, subKey);
  }
  // Stores paths as Key0, Key1, ... the way an earlier run left them.
  void Stored(const std::vector<std::string>& paths) const {
    for (std::size_t i = 0; i < paths.size(); ++i) storage.SetString("Key" + std::to_string(i), paths[i]);
  }
  // SendMessage returns after the handler has run, so a test can check the outcome on the next
  // line. The zero high word marks the command as coming from a menu.
  void Click(UINT id) { ::SendMessageW(form.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  std::vector<std::wstring> Entries() const {
    std::vector<std::wstring> e;
    for (int i = 0; i < ::GetMenuItemCount(popup); ++i) e.push_back(CaptionAt(popup, static_cast<UINT>(i)));
    return e;
  }
  // Compares submenu handles, so it finds this very popup whatever its caption; plain items have a
  // null submenu and cannot match. Gives -1 while the popup is out of the bar.
  int BarPosition() const {
    for (int i = 0; i < ::GetMenuItemCount(bar); ++i)
      if (::GetSubMenu(bar, i) == popup) return i;
    return -1;
  }

  // Must be declared before storage, whose initializer uses it. The process id keeps test runs at
  // the same time out of each other's key.
  std::string subKey = "\\Test.RecentKeys." + std::to_string(::GetCurrentProcessId());
  test::ScratchKey storage{std::string(kSettingsRoot) + subKey};
  test::MenuForm form;
  HMENU bar{}, popup{};
  std::unique_ptr<TajRecentKeys> recent;
};

TEST_F(RecentKeysTest, EmptyListTakesTheMenuOutOfTheBarAndAnEntryBringsItBackBeforeAbout) {
  Make();
  EXPECT_TRUE(recent->List().empty());
  EXPECT_FALSE(recent->InMenuBar());
  EXPECT_EQ(BarPosition(), -1);
  EXPECT_EQ(::GetMenuItemCount(bar), 2);

  // The second argument chooses the action: false adds the path or moves it to the top, true
  // removes it.
  recent->UpdateBookmark("HKCU\\Software\\Demo", false);
  EXPECT_TRUE(recent->InMenuBar());
  EXPECT_EQ(BarPosition(), 1);
  EXPECT_EQ(CaptionAt(bar, 1), L"&Lesezeichen");
  EXPECT_EQ(::GetMenuItemID(bar, 2), kAbout);
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"&0 HKCU\\Software\\Demo"});
  EXPECT_EQ(::GetMenuItemID(popup, 0), kFirst);

  // Removal finds the path in spite of the different case; as it was the last entry, the popup
  // leaves the bar and its stored value goes too.
  recent->UpdateBookmark("hkcu\\software\\demo", true);
  EXPECT_EQ(BarPosition(), -1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(storage.ValueNames(), std::vector<std::string>{});
}

TEST_F(RecentKeysTest, NinthBookmarkDropsTheOldest) {
  Make();
  // Newest goes first and eight are kept, so index i holds K(9-i): K9 at 0, K2 at 7, and K1 has
  // fallen off.
  for (int i = 1; i <= 9; ++i) recent->UpdateBookmark("HKCU\\Software\\K" + std::to_string(i), false);
  ASSERT_EQ(recent->List().size(), 8u);
  EXPECT_EQ(recent->List().front(), "HKCU\\Software\\K9");
  EXPECT_EQ(recent->List().back(), "HKCU\\Software\\K2");
  auto entries = Entries();
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0], L"&0 HKCU\\Software\\K9");
  EXPECT_EQ(entries[7], L"&7 HKCU\\Software\\K2");
  // No explicit save came before this, so UpdateBookmark itself must write the list.
  EXPECT_EQ(storage.String("Key7"), "HKCU\\Software\\K2");
  EXPECT_EQ(storage.ValueNames().size(), 8u);
}

// The missing Key1 does not end the loading: Key2 becomes the second entry and is saved as Key1,
// while the old Key2 disappears. Values with other names must survive the rewrite.
TEST_F(RecentKeysTest, StoredGapsLoadAsTwoAndSaveAsKey0AndKey1) {
  storage.SetString("Key0", "HKCU\\Software\\A");
  storage.SetString("Key2", "HKLM\\Software\\C");
  storage.SetString("Menu", "other values stay");
  Make();
  EXPECT_EQ(recent->List(), (std::vector<std::string>{"HKCU\\Software\\A", "HKLM\\Software\\C"}));
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"&0 HKCU\\Software\\A", L"&1 HKLM\\Software\\C"}));
  recent.reset();  // stores on the way out
  auto names = storage.ValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Key0", "Key1", "Menu"}));
  EXPECT_EQ(storage.String("Key1"), "HKLM\\Software\\C");
}

// The program once read and wrote its bookmarks through the ANSI functions:
// what it stored so (Windows-1252 text, which the registry keeps as UTF-16)
// comes back as it was, and is stored back the same. With the search text
// of FormStorage_test, the only ANSI calls of the tests: they stand for that
// version.
TEST_F(RecentKeysTest, BookmarksStoredByTheAnsiVersionReadBackUnchanged) {
  const std::string longer = "HKCU\\Software\\" + std::string(1000, 'l');  // as long as it could read
  // In Windows-1252, \xfc is ü, \x80 is €, and \x84 and \x93 are the German quotation marks. The
  // test therefore needs a system whose ANSI code page is 1252.
  const char* stored[] = {"HKCU\\Software\\Schl\xfcssel", "HKLM\\Software\\\x80uro \x84Zitat\x93", longer.c_str()};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Key" + std::to_string(i);
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, storage.Path().c_str(), name.c_str(), REG_SZ, stored[i],
                                static_cast<DWORD>(std::strlen(stored[i]) + 1)),
              ERROR_SUCCESS);
  }
  Make();
  const std::vector<std::string> expected = {"HKCU\\Software\\Schlüssel", "HKLM\\Software\\€uro „Zitat“", longer};
  EXPECT_EQ(recent->List(), expected);
  EXPECT_EQ(Entries()[0], L"&0 HKCU\\Software\\Schl\u00fcssel");
  recent.reset();  // stores on the way out
  for (int i = 0; i < 3; ++i) {
    char back[1100] = {};
    // RegGetValueA overwrites size with the bytes it returned, so the capacity has to be set again
    // on each turn. The longest path takes 14 + 1000 characters and a terminator, which fits in
    // 1100.
    DWORD size = sizeof back;
    ASSERT_EQ(::RegGetValueA(HKEY_CURRENT_USER, storage.Path().c_str(), ("Key" + std::to_string(i)).c_str(),
                             RRF_RT_REG_SZ, nullptr, back, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(back, stored[i]) << "as that version reads it";
  }
}

TEST_F(RecentKeysTest, PathListedInOtherCaseMovesToTheTopInTheNewCase) {
  Stored({"HKCU\\Software\\A", "HKCU\\Software\\B", "HKCU\\Software\\C"});
  Make();
  EXPECT_TRUE(recent->HasBookmark("hkcu\\SOFTWARE\\c"));
  // A parent of listed keys is no match; the whole path has to agree.
  EXPECT_FALSE(recent->HasBookmark("HKCU\\Software"));
  recent->UpdateBookmark("hkcu\\software\\c", false);
  EXPECT_EQ(Entries(),
            (std::vector<std::wstring>{L"&0 hkcu\\software\\c", L"&1 HKCU\\Software\\A", L"&2 HKCU\\Software\\B"}));
  EXPECT_EQ(storage.String("Key0"), "hkcu\\software\\c");
}

// Ids follow the current position, not the path. From A, My App, Gone, the first click (index 1)
// moves My App up, giving My App, A, Gone; the second (index 2) then hits Gone and removes it.
TEST_F(RecentKeysTest, PickingAnEntryNavigatesWhileTheHandlerRebuildsTheMenu) {
  Stored({"HKCU\\Software\\A", "HKCU\\Software\\My App", "HKCU\\Software\\Gone"});
  Make();
  std::vector<std::string> visited;
  // The handler passes path on by reference to UpdateBookmark, so the string behind it has to
  // outlive the reordering of the list.
  recent->FOnNavigate = [&](const std::string& path) {
    visited.push_back(path);
    // As the main window does: a successful jump moves the entry up, a
    // failed one removes it; either rebuilds the very menu being clicked.
    recent->UpdateBookmark(path, path.find("Gone") != std::string::npos);
  };
  Click(kFirst + 1);
  Click(kFirst + 2);
  EXPECT_EQ(visited, (std::vector<std::string>{"HKCU\\Software\\My App", "HKCU\\Software\\Gone"}));
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"&0 HKCU\\Software\\My App", L"&1 HKCU\\Software\\A"}));

  // Removing every entry from inside the click takes the menu out of the bar.
  recent->FOnNavigate = [&](const std::string&) {
    // Loops over a copy, because UpdateBookmark changes the list that would otherwise be iterated.
    for (auto copy = recent->List(); const auto& p : copy) recent->UpdateBookmark(p, true);
  };
  Click(kFirst);
  EXPECT_EQ(BarPosition(), -1);
  EXPECT_TRUE(recent->List().empty());

  // Ids of the range without an entry are taken and do nothing.
  EXPECT_TRUE(recent->HandleCommand(kFirst + 5));
  EXPECT_FALSE(recent->HandleCommand(kAbout));
}

TEST_F(RecentKeysTest, EmptyStoredEntryNavigatesToNothingAndIsLeftOutWhenSaved) {
  Stored({"", "HKCU\\Software\\B"});
  Make();
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"&0 ", L"&1 HKCU\\Software\\B"}));
  // Differs from the expected result, so the check also fails if the handler is never called.
  std::string got = "unset";
  recent->FOnNavigate = [&](const std::string& path) { got = path; };
  Click(kFirst);
  EXPECT_EQ(got, "");
  recent->SaveBookmarks();
  EXPECT_EQ(storage.String("Key0"), "HKCU\\Software\\B");
  EXPECT_EQ(storage.ValueNames().size(), 1u);
}

TEST_F(RecentKeysTest, EntriesAreDrawnLikeTheOtherItemsWhenTheMenusAreOwnerDrawn) {
  // A local that dies before TearDown runs, while recent and form keep pointers to it; both are
  // let go at the end of the test.
  TajAlterMenu alter(form.hwnd());
  alter.RegisterMenu(bar, true);
  form.alterMenu = &alter;
  alter.SetActive(true);
  Make(&alter);
  recent->UpdateBookmark("HKCU\\Software\\Demo", false);
  recent->UpdateBookmark("HKCU\\Software\\Ärger \u041f\u0440\u0438\u0432\u0435\u0442", false);
  // The type is a set of flags, so the owner-draw bit is masked out instead of comparing the whole
  // value.
  auto ownerDrawn = [](HMENU menu, UINT pos) {
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoW(menu, pos, TRUE, &mii);
    return (mii.fType & MFT_OWNERDRAW) != 0;
  };
  ASSERT_EQ(BarPosition(), 1);
  EXPECT_TRUE(ownerDrawn(bar, 1));
  EXPECT_TRUE(ownerDrawn(popup, 0));
  EXPECT_TRUE(ownerDrawn(popup, 1));
  EXPECT_EQ(CaptionAt(popup, 0), L"&0 HKCU\\Software\\\u00c4rger \u041f\u0440\u0438\u0432\u0435\u0442");
  std::string got;
  recent->FOnNavigate = [&](const std::string& path) { got = path; };
  Click(kFirst);
  EXPECT_EQ(got, "HKCU\\Software\\Ärger Привет");
  recent.reset();
  form.alterMenu = nullptr;
}

}  // namespace
}  // namespace vsk::settings
