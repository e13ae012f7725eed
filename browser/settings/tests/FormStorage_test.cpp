/*
 * Saves and restores the placement and properties of a real window through the real registry. The
 * fixture makes a form and a scratch key whose path is the one the storage computes from the same
 * name, so a test can write through the storage and look at the key, or plant raw values and read
 * them through the storage. Placement tests move the window away between saving and restoring, so
 * that the final position can only come from the stored values.
 */
#include "browser/settings/FormStorage.h"

#include <gtest/gtest.h>

#include <climits>

#include "browser/settings/tests/MenuFixture.h"
#include "browser/settings/tests/ScratchKey.h"

namespace vsk::settings {
namespace {

// Against the real registry, in a form key of its own below the settings root.
class FormStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(form.Make(), nullptr);
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  }
  // Gives the restored rectangle even while the window is maximized, in workspace coordinates,
  // which count from the corner of the work area and not of the screen. The length must be set
  // before the call, or Windows refuses it.
  RECT NormalPosition() const {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(form.hwnd(), &wp);
    return wp.rcNormalPosition;
  }
  void MoveTo(int x, int y, int w, int h) { ::MoveWindow(form.hwnd(), x, y, w, h, FALSE); }

  // The process id keeps test runs going on at the same time out of each other's key.
  std::string name = "Test.FormStorage." + std::to_string(::GetCurrentProcessId());
  test::ScratchKey key{std::string(kSettingsRoot) + "\\" + name};
  FormStorage storage{name};
  test::MenuForm form;
  RECT work{};
};

TEST_F(FormStorageTest, PlacementSurvivesAndComesBackOnTheWorkArea) {
  EXPECT_FALSE(storage.RestorePlacement(form.hwnd())) << "nothing stored yet";
  MoveTo(120, 80, 701, 555);
  ASSERT_TRUE(storage.SavePlacement(form.hwnd()));
  EXPECT_EQ(key.Path(), storage.KeyPath());
  MoveTo(10, 10, 300, 200);
  ASSERT_TRUE(storage.RestorePlacement(form.hwnd()));
  RECT r = NormalPosition();
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 80);
  EXPECT_EQ(r.right - r.left, 701);
  EXPECT_EQ(r.bottom - r.top, 555);
  EXPECT_TRUE(::IsWindowVisible(form.hwnd()));
  EXPECT_FALSE(::IsZoomed(form.hwnd()));
}

TEST_F(FormStorageTest, StoredPlacementIsNotTrusted) {
  const int workW = work.right - work.left;
  // The first case is 400 wide (9400 - 9000) and is pushed back until its right edge meets the
  // work area, so left becomes workW - 400. The second is 20050 wide and shrinks to workW. The
  // third has its right edge left of its left one and is refused.
  struct Case {
    const char* what;
    int left, top, right, bottom;
    bool restored;
    RECT expected;  // relative to the work area
  } cases[] = {
      {"far off to the right", 9000, 50, 9400, 350, true, {workW - 400, 50, workW, 350}},
      {"wider than the screen", -50, 0, 20000, 300, true, {0, 0, workW, 300}},
      {"negative size", 300, 300, 100, 100, false, {}},
  };
  for (const Case& c : cases) {
    MoveTo(10, 10, 300, 200);
    storage.WriteInt("Placement.Left", c.left);
    storage.WriteInt("Placement.Top", c.top);
    storage.WriteInt("Placement.Right", c.right);
    storage.WriteInt("Placement.Bottom", c.bottom);
    EXPECT_EQ(storage.RestorePlacement(form.hwnd()), c.restored) << c.what;
    RECT r = NormalPosition();
    // A refused placement must leave the window where MoveTo put it. Those are screen coordinates,
    // 10 to 310 and 10 to 210, so the origin of the work area is taken off to match
    // NormalPosition.
    RECT expected = c.restored ? c.expected : RECT{10 - work.left, 10 - work.top, 310 - work.left, 210 - work.top};
    EXPECT_EQ(r.left, expected.left) << c.what;
    EXPECT_EQ(r.top, expected.top) << c.what;
    EXPECT_EQ(r.right, expected.right) << c.what;
    EXPECT_EQ(r.bottom, expected.bottom) << c.what;
  }
  key.SetString("Placement.Left", "links");  // garbage
  EXPECT_FALSE(storage.RestorePlacement(form.hwnd()));
}

TEST_F(FormStorageTest, MaximizedStateComesBack) {
  MoveTo(100, 100, 400, 300);
  ::ShowWindow(form.hwnd(), SW_SHOWMAXIMIZED);
  // Saved while maximized. The window is then shown normal, so the zoomed state checked below must
  // come from the restore.
  ASSERT_TRUE(storage.SavePlacement(form.hwnd()));
  ::ShowWindow(form.hwnd(), SW_SHOWNORMAL);
  ASSERT_TRUE(storage.RestorePlacement(form.hwnd()));
  EXPECT_TRUE(::IsZoomed(form.hwnd()));
  EXPECT_EQ(key.String("Placement.Maximized"), "TRUE");
}

TEST_F(FormStorageTest, PropertiesOfTheWindowsAreClampedOrDefaulted) {
  // The main window's sizes: the tree no wider than the window, the list no
  // lower than nothing; the search window's flags and texts.
  ASSERT_TRUE(storage.WriteInt("tvRegistry.Width", 5000));
  ASSERT_TRUE(storage.WriteInt("lvRegistry.Height", -40));
  key.SetString("cmbKeys.ItemIndex", "drei");
  ASSERT_TRUE(storage.WriteBool("CheckBox1.Checked", true));
  key.SetString("CheckBox2.Checked", "yes");
  key.SetString("CheckBox3.Checked", "vielleicht");
  ASSERT_TRUE(storage.WriteString("edtSearch.Text", "Schlüssel Привет"));
  // The arguments after the name are default, lowest and highest: 5000 is cut to 696, while -40
  // below is raised to 0.
  EXPECT_EQ(storage.ReadInt("tvRegistry.Width", 180, 0, 696), 696);
  EXPECT_EQ(storage.ReadInt("lvRegistry.Height", 297, 0, 400), 0);
  EXPECT_EQ(storage.ReadInt("cmbKeys.ItemIndex", 0, 0, 5), 0);
  EXPECT_TRUE(storage.ReadBool("CheckBox1.Checked", false));
  EXPECT_TRUE(storage.ReadBool("CheckBox2.Checked", false));
  EXPECT_FALSE(storage.ReadBool("CheckBox3.Checked", false));
  EXPECT_FALSE(storage.ReadBool("CheckBox4.Checked", false));
  EXPECT_EQ(storage.ReadString("edtSearch.Text"), std::optional<std::string>("Schlüssel Привет"));
  EXPECT_EQ(key.String("CheckBox1.Checked"), "TRUE");
}

// The search text the program stored when it wrote through the ANSI
// functions reads back as it was (the registry keeps it as UTF-16).
TEST_F(FormStorageTest, TheSearchTextStoredByTheAnsiVersionReadsBackUnchanged) {
  // The literal is split because e is a hex digit: written in one piece, the escape would run on
  // as \xdfe.
  const char stored[] =
      "Gr\xf6\xdf"
      "e \x80";
  // The A function converts from the system's ANSI code page, so the expected text needs code page
  // 1252, where f6, df and 80 are ö, ß and €. The size takes in the terminating zero.
  ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, key.Path().c_str(), "edtSearch.Text", REG_SZ, stored, sizeof stored),
            ERROR_SUCCESS);
  EXPECT_EQ(storage.ReadString("edtSearch.Text"), std::optional<std::string>("Größe €"));
}

}  // namespace
}  // namespace vsk::settings
