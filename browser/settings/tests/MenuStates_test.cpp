/*
 * Checks how the check marks of a menu are written to the registry and brought back. With the last
 * argument true StoreMenuStates writes the marks as DWORD values named after the captions; with
 * false it reads them and sends the item's command when the mark has to change. The fixture's
 * command callback flips the mark and switches the owner-drawn menus, so a restore is judged by
 * the commands recorded, the mark and the state of the TajAlterMenu together.
 */
#include "browser/settings/MenuStates.h"

#include <gtest/gtest.h>

#include "browser/registry/RegistryError.h"
#include "browser/settings/ajAlterMenu.h"
#include "browser/settings/tests/MenuFixture.h"
#include "browser/settings/tests/ScratchKey.h"

namespace vsk::settings {
namespace {

constexpr UINT kXPMenu = 500, kDeep = 501;

// Returns 0xdead when the value is missing or not a DWORD, so a failure cannot pass for a stored 0
// or 1.
std::uint32_t StoredDword(const test::ScratchKey& key, const std::string& name) {
  auto k = OpenUserKey(key.Path(), reg::kKeyRead);
  std::uint32_t type = 0, value = 0xdead, size = 4;
  if (reg::Api().QueryValueEx(k.Get(), name, &type, reinterpret_cast<std::uint8_t*>(&value), &size) != reg::kSuccess ||
      type != reg::kRegDword)
    return 0xdead;
  return value;
}

// The hidden "&View" menu of the main window: "&Menu", whose command flips
// its mark and switches the owner-drawn menus, against the real registry.
class MenuStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view = ::CreatePopupMenu();
    ::AppendMenuW(view, MF_STRING, kXPMenu, L"&Menu");
    ::AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
    // Appended as a popup, the sub menu belongs to view and is destroyed with it. Its checked item
    // shows that marks below the top level are found.
    HMENU sub = ::CreatePopupMenu();
    ::AppendMenuW(sub, MF_STRING | MF_CHECKED, kDeep, L"Save && &Quit\tCtrl+Q");
    ::AppendMenuW(view, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"&Weiter");
    bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_STRING, 1, L"&\u00dcber");
    ASSERT_NE(form.Make(bar), nullptr);
    alter = std::make_unique<TajAlterMenu>(form.hwnd());
    alter->RegisterMenu(bar, true);
    form.alterMenu = alter.get();
    // Stands in for the main window's command handler. The mark is read before it is changed, so a
    // command sent twice would undo itself; the recorded list shows how many were sent.
    form.onCommand = [this](UINT id) {
      commands.push_back(id);
      if (id == kXPMenu) {  // as mnuXPMenuClick
        bool checked = !(::GetMenuState(view, kXPMenu, MF_BYCOMMAND) & MF_CHECKED);
        ::CheckMenuItem(view, kXPMenu, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        alter->SetActive(checked);
      }
      return true;
    };
  }
  void TearDown() override {
    // The form outlives the menu object and may still get messages, so its pointer is cleared
    // before the object is destroyed. The menu view is not attached to a window and has to be
    // destroyed by hand.
    form.alterMenu = nullptr;
    alter.reset();
    ::DestroyMenu(view);
  }
  bool Checked(UINT id) const { return ::GetMenuState(view, id, MF_BYCOMMAND) & MF_CHECKED; }

  std::string path = "Software\\vskTest.MenuStates." + std::to_string(::GetCurrentProcessId()) + "\\Settings";
  test::ScratchKey key{path};
  test::MenuForm form;
  HMENU view{}, bar{};
  std::unique_ptr<TajAlterMenu> alter;
  std::vector<UINT> commands;
};

TEST_F(MenuStatesTest, RestoreFollowsTheStoredMenuValue) {
  // The order matters: the key is kept between rounds, so the case without a value must run before
  // one is written. A stored 0 matches the cleared mark and sends no command.
  struct Case {
    const char* what;
    int stored;  // -1: no value
    std::vector<UINT> commands;
    bool active;
  } cases[] = {
      {"no stored value", -1, {}, false},
      {"Menu = 0", 0, {}, false},
      {"Menu = 1", 1, {kXPMenu}, true},
  };
  for (const Case& c : cases) {
    // Each round starts from an unmarked item and inactive menus, or the command of one case would
    // carry over into the next.
    commands.clear();
    ::CheckMenuItem(view, kXPMenu, MF_BYCOMMAND | MF_UNCHECKED);
    alter->SetActive(false);
    if (c.stored >= 0) key.SetValue("Menu", reg::kRegDword, {static_cast<std::uint8_t>(c.stored), 0, 0, 0});
    StoreMenuStates(form.hwnd(), view, path, false);
    EXPECT_EQ(commands, c.commands) << c.what;
    EXPECT_EQ(Checked(kXPMenu), c.active) << c.what;
    EXPECT_EQ(alter->Active(), c.active) << c.what;
  }
}

TEST_F(MenuStatesTest, MissingKeyRestoresNothingAndIsNotCreated) {
  StoreMenuStates(form.hwnd(), view, path, false);
  EXPECT_TRUE(commands.empty());
  EXPECT_FALSE(test::KeyExists(path));
}

TEST_F(MenuStatesTest, CloseWritesEveryMarkCreatingTheKey) {
  StoreMenuStates(form.hwnd(), view, path, true);
  EXPECT_EQ(StoredDword(key, "Menu"), 0u);
  EXPECT_EQ(StoredDword(key, "Save & Quit"), 1u) << "sub menus walked, marker and shortcut dropped";
  auto names = key.ValueNames();
  // Sorted because the order in which the registry lists values is not part of what is tested.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Menu", "Save & Quit"})) << "separators store nothing";
  ::CheckMenuItem(view, kXPMenu, MF_BYCOMMAND | MF_CHECKED);
  StoreMenuStates(form.hwnd(), view, path, true);
  EXPECT_EQ(StoredDword(key, "Menu"), 1u);
}

TEST_F(MenuStatesTest, WrongTypedValueRaisesTheAccessorsError) {
  // The type is checked before the size: four binary bytes are refused for their type, though they
  // would fit a DWORD. Eight bytes of the right type fail later, with the other message.
  struct Case {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    const char* message;
  } cases[] = {
      {reg::kRegSz, {'1', 0}, "Invalid data type for 'Menu'"},
      {reg::kRegBinary, {1, 0, 0, 0}, "Invalid data type for 'Menu'"},
      {reg::kRegDword, {1, 0, 0, 0, 0, 0, 0, 0}, "Failed to get data for 'Menu'"},
  };
  for (const Case& c : cases) {
    key.SetValue("Menu", c.type, c.data);
    try {
      StoreMenuStates(form.hwnd(), view, path, false);
      ADD_FAILURE() << c.message << " not raised";
    } catch (const reg::ERegistryException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The error must come before a command is sent, so the menu is left as it was.
    EXPECT_TRUE(commands.empty());
  }
}

TEST(MenuStateName, DropsTheMarkerAndTheShortcut) {
  EXPECT_EQ(MenuStateName(L"&Menu"), "Menu");
  // A doubled ampersand stands for a real one and is kept once, the single one is only the marker,
  // and the text from the tab on is dropped.
  EXPECT_EQ(MenuStateName(L"Save && &Quit\tCtrl+Q"), "Save & Quit");
  EXPECT_EQ(MenuStateName(L"&\u00dcber \u041c\u0435\u043d\u044e"), "Über Меню");
  EXPECT_EQ(MenuStateName(L"-"), "-");
}

}  // namespace
}  // namespace vsk::settings
