/*
 * Tests the store that keeps a bookmark list in numbered string values of one registry key, and
 * the list and caption functions used beside it. The fixture puts an in-memory registry behind the
 * store; a test seeds values there, calls Load or Save, and then compares the returned list as
 * well as the values left in the key. Handle counts and injected failures cover the paths a real
 * registry seldom shows. The BookmarkList tests work on plain strings and need no registry.
 */
#include "browser/settings/BookmarkStore.h"

#include <gtest/gtest.h>

#include "browser/registry/StringData.h"
#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::settings {
namespace {

using reg::MemoryRegistry;

// The store takes the path below the user's root, the in-memory registry takes it with the root in
// front. Both must name the same key, or the tests would seed one key and load another.
constexpr const char* kKey = "Software\\VOSKARA\\vskRegistryBrowser\\Settings";
constexpr const char* kFull = "HKCU\\Software\\VOSKARA\\vskRegistryBrowser\\Settings";

class BookmarkStoreTest : public ::testing::Test {
 protected:
  // The order of these members matters: scoped refers to registry, so registry is built before it
  // and destroyed after it.
  MemoryRegistry registry;
  reg::ScopedApi scoped{registry};
  BookmarkStore store{kKey};

  std::vector<std::string> StoredNames() const {
    std::vector<std::string> names;
    for (const auto& v : registry.Values(kFull)) names.push_back(v.name);
    return names;
  }
};

TEST_F(BookmarkStoreTest, MissingKeyLoadsNothing) {
  EXPECT_TRUE(store.Load().empty());
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

// Key1 is missing, so Load has to go on past a gap. Save then moves the second path from Key2 to
// Key1 and removes Key2, while Menu, which is no numbered value, stays. Key1 comes last in the
// names because it was written last.
TEST_F(BookmarkStoreTest, GapsLoadInOrderAndSaveRenumbered) {
  registry.SetString(kFull, "Key0", "HKCU\\Software\\A");
  registry.SetString(kFull, "Key2", "HKLM\\Software\\C");
  registry.SetString(kFull, "Menu", "kept");
  auto list = store.Load();
  EXPECT_EQ(list, (std::vector<std::string>{"HKCU\\Software\\A", "HKLM\\Software\\C"}));
  store.Save(list);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Key0", "Menu", "Key1"}));
  auto key1 = registry.ReadValue(kFull, "Key1");
  ASSERT_TRUE(key1);
  EXPECT_EQ(key1->type, reg::kRegSz);
  EXPECT_EQ(key1->data, reg::StringData("HKLM\\Software\\C")) << "UTF-16 with its zero";
  EXPECT_FALSE(registry.ReadValue(kFull, "Key2"));
  EXPECT_EQ(registry.OpenHandleCount(), 0u);
}

TEST_F(BookmarkStoreTest, LoadReadsPathsOfAnyLengthAndScriptWholeAndIgnoresTheType) {
  // The size counts UTF-8 bytes: 17 at the start and 256 more for each part, so the loop ends
  // after twelve parts with 3089.
  std::string deep = "HKCU\\Привет";
  while (deep.size() < 3000) deep += "\\" + std::string(255, 'x');
  registry.SetString(kFull, "Key0", deep);
  // Binary data holding UTF-16 text: reading stops at the first zero, so the z behind it is
  // dropped and "HKU" is expected.
  registry.SetValue(kFull, "Key1", reg::kRegBinary, {'H', 0, 'K', 0, 'U', 0, 0, 0, 'z', 0});
  // With its zero this text is one character over the limit, so it is missing from the expected
  // list, while the values after it still load.
  registry.SetString(kFull, "Key2", std::string(kLongestBookmark, 'y'));  // no key path is that long
  registry.SetString(kFull, "Key3", "HKCU\\Łukasz\\\U0001F600");
  // The longest read: with its zero, kLongestBookmark characters.
  const std::string longest = "HKCU\\" + std::string(kLongestBookmark - 6, 'z');
  registry.SetString(kFull, "Key4", longest);
  auto list = store.Load();
  EXPECT_EQ(list, (std::vector<std::string>{deep, "HKU", "HKCU\\Łukasz\\\U0001F600", longest}));
}

// Paths of one key in other letter case, stored by versions that folded
// only a..z: the newer one loads, the other is left out and goes at the next
// save. Paths the registry holds apart both stay.
TEST_F(BookmarkStoreTest, APathStoredTwiceInOtherLetterCaseLoadsOnce) {
  // Key2 folds to Key0, Key4 to Key3 and Key7 to Key5, so seven values give four paths, each in
  // the spelling of the lowest number. L and Ł are different letters, which keeps Key1 and Key3
  // apart.
  registry.SetString(kFull, "Key0", "HKCU\\Software\\привет");
  registry.SetString(kFull, "Key1", "HKCU\\Software\\Lukasz");
  registry.SetString(kFull, "Key2", "HKCU\\Software\\Привет");
  registry.SetString(kFull, "Key3", "HKCU\\Software\\Łukasz");
  registry.SetString(kFull, "Key4", "hkcu\\SOFTWARE\\ŁUKASZ");
  registry.SetString(kFull, "Key5", "HKCU\\Software\\Σοφία");
  registry.SetString(kFull, "Key7", "HKCU\\Software\\σοφία");
  const std::vector<std::string> once = {"HKCU\\Software\\привет", "HKCU\\Software\\Lukasz", "HKCU\\Software\\Łukasz",
                                         "HKCU\\Software\\Σοφία"};
  EXPECT_EQ(store.Load(), once);
  store.Save(store.Load());
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Key0", "Key1", "Key2", "Key3"}));
  EXPECT_EQ(store.Load(), once);
}

TEST_F(BookmarkStoreTest, SaveKeepsEightSkipsEmptyAndCountsOnlyGoodWrites) {
  registry.CreateKey(kFull);
  registry.FailOn(MemoryRegistry::Op::SetValueEx, kFull, reg::kAccessDenied, MemoryRegistry::Times::Once);
  std::vector<std::string> list;
  // Ten entries less the empty one and the failed one leave eight, just enough to fill Key0 to
  // Key7. If the failed write counted towards the limit, P9 would be lost.
  for (int i = 0; i < 10; ++i) list.push_back(i == 3 ? "" : "HKCU\\P" + std::to_string(i));
  store.Save(list);
  // P0 failed once, so P1 is Key0; the empty entry is left out.
  std::vector<std::string> expected = {"HKCU\\P1", "HKCU\\P2", "HKCU\\P4", "HKCU\\P5",
                                       "HKCU\\P6", "HKCU\\P7", "HKCU\\P8", "HKCU\\P9"};
  EXPECT_EQ(store.Load(), expected);
  // Nine that can all be written: the ninth is not.
  list.resize(9);
  // The single injected failure is used up by now, so P0 to P8 could all be written and only the
  // limit stops P8.
  list[3] = "HKCU\\P3";
  store.Save(list);
  EXPECT_TRUE(registry.ReadValue(kFull, "Key7"));
  EXPECT_FALSE(registry.ReadValue(kFull, "Key8")) << "eight values at the most";
}

// Save has to return without throwing when the key is refused, and must leave no key behind.
TEST_F(BookmarkStoreTest, UncreatableKeyStoresNothing) {
  registry.FailOn(MemoryRegistry::Op::CreateKeyEx, kFull, reg::kAccessDenied);
  store.Save({"HKCU\\Software"});
  EXPECT_FALSE(registry.Exists(kFull));
}

TEST(BookmarkList, UpdateMovesAddsAndRemovesIgnoringCase) {
  // An added path goes to the front in its new spelling and replaces an entry that differs only in
  // letter case. Removing a path that is not in the list changes nothing.
  struct Case {
    std::vector<std::string> before;
    std::string path;
    bool remove;
    std::vector<std::string> after;
  } cases[] = {
      {{}, "HKCU\\A", false, {"HKCU\\A"}},
      {{"HKCU\\A", "HKCU\\B"}, "hkcu\\b", false, {"hkcu\\b", "HKCU\\A"}},
      {{"HKCU\\A", "HKCU\\Schlüssel"}, "HKCU\\SCHLÜSSEL", true, {"HKCU\\A"}},
      {{"HKCU\\Привет", "HKCU\\Lukasz"}, "HKCU\\ПРИВЕТ", false, {"HKCU\\ПРИВЕТ", "HKCU\\Lukasz"}},
      {{"HKCU\\Lukasz"}, "HKCU\\Łukasz", false, {"HKCU\\Łukasz", "HKCU\\Lukasz"}},
      {{"HKCU\\A"}, "HKCU\\Z", true, {"HKCU\\A"}},
  };
  for (auto& c : cases) {
    auto list = c.before;
    UpdateList(list, c.path, c.remove);
    EXPECT_EQ(list, c.after) << c.path;
  }
  EXPECT_TRUE(ContainsPath({"HKCU\\Software\\Demo"}, "hkcu\\SOFTWARE\\demo"));
  // Whole paths are compared: a path that is merely the beginning of an entry does not match.
  EXPECT_FALSE(ContainsPath({"HKCU\\Software\\Demo"}, "HKCU\\Software\\Dem"));
}

TEST(BookmarkList, CaptionCarriesTheNumberAndGivesBackTheWholePath) {
  EXPECT_EQ(BookmarkCaption(0, "HKCU\\Software\\Demo"), "&0 HKCU\\Software\\Demo");
  // Only the number in front is cut off; the blank inside "My App" belongs to the path.
  EXPECT_EQ(PathFromCaption("&3 HKCU\\Software\\My App"), "HKCU\\Software\\My App");
  EXPECT_EQ(PathFromCaption(BookmarkCaption(4, "")), "");
}

}  // namespace
}  // namespace vsk::settings
