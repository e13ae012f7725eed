/*
 * Checks the helpers that turn registry paths and type numbers into names and back, and the
 * counting of sub keys. The name and path tests work on strings alone and need no registry. The
 * counting tests install a MemoryRegistry through ScopedApi, so the code under test reaches it
 * without being handed it, and they can refuse access, inject failures and look for handles left
 * open.
 */
#include "browser/registry/ajRegistry.h"

#include <gtest/gtest.h>

#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::reg {
namespace {

TEST(ajRegistry, ShortNamesAreExactAndLongNamesAreNot) {
  struct Case {
    const char* name;
    // Short names must match exactly: small letters, a trailing blank or the long form raise.
    Key key;  // 0: raises
  } cases[] = {
      {"HKCR", kClassesRoot},
      {"HKCU", kCurrentUser},
      {"HKLM", kLocalMachine},
      {"HKU", kUsers},
      {"HKCC", kCurrentConfig},
      {"hkcu", 0},
      {"HKEY_USERS", 0},
      {"", 0},
      {"HKCU ", 0},
  };
  for (const Case& c : cases) {
    if (c.key != 0) {
      EXPECT_EQ(ShortNameToRootKey(c.name), c.key) << c.name;
      continue;
    }
    try {
      ShortNameToRootKey(c.name);
      ADD_FAILURE() << "no exception for '" << c.name << "'";
    } catch (const Exception& e) {
      EXPECT_EQ(e.what(), std::string(c.name) + " - Ungültige HKEY-Beschreibung");
    }
  }
}

TEST(ajRegistry, LongNamesAndTypeNames) {
  EXPECT_EQ(RootKeyToLongName(kCurrentConfig), "HKEY_CURRENT_CONFIG");
  EXPECT_EQ(RootKeyToLongName(kDynData), "HKEY_DYN_DATA");
  // A handle without a known name gives an empty string, not an exception as an unknown short name
  // does.
  EXPECT_EQ(RootKeyToLongName(0x80000007), "");
  EXPECT_EQ(RootKeyToLongName(0), "");
  EXPECT_EQ(ValueTypeName(0), "REG_NONE");
  EXPECT_EQ(ValueTypeName(11), "REG_QWORD");
  // REG_QWORD, 11, is the last type with a name.
  EXPECT_EQ(ValueTypeName(12), "");
  EXPECT_EQ(ValueTypeName(0xFFFFFFFF), "");
}

TEST(TajRegPathManager, SplitsAtTheFirstBackslash) {
  struct Case {
    const char* path;
    const char* rootName;
    Key rootKey;
    const char* subPath;
  } cases[] = {
      {"HKCU", "HKCU", kCurrentUser, ""},
      {"HKCU\\", "HKCU", kCurrentUser, ""},
      {"HKLM\\SOFTWARE\\Classes", "HKLM", kLocalMachine, "SOFTWARE\\Classes"},
      {"HKU\\a:b\\c", "HKU", kUsers, "a:b\\c"},
      {"\\Software", "", 0, "Software"},  // empty root equals the empty RootName
  };
  for (const Case& c : cases) {
    TajRegPathManager pm;
    pm.SetRegPath(c.path);
    EXPECT_EQ(pm.RegPath, c.path);
    EXPECT_EQ(pm.RootName, c.rootName) << c.path;
    EXPECT_EQ(pm.RootKey, c.rootKey) << c.path;
    EXPECT_EQ(pm.SubPath, c.subPath) << c.path;
  }
}

TEST(TajRegPathManager, LooksTheRootUpOnlyWhenItChanges) {
  TajRegPathManager pm;
  // Makes HKLM the remembered root that the next path is compared with.
  pm.SetRegPath("HKLM\\A");
  pm.RootKey = 42;  // a stale handle shows whether the root was looked up again
  pm.SetRegPath("HKLM\\B");
  EXPECT_EQ(pm.RootKey, 42u);
  EXPECT_EQ(pm.SubPath, "B");
  pm.SubPath = "changed";
  pm.SetRegPath("HKLM\\B");  // the same path does nothing
  EXPECT_EQ(pm.SubPath, "changed");
  pm.SetRegPath("HKCU\\B");
  EXPECT_EQ(pm.RootKey, kCurrentUser);
}

TEST(TajRegPathManager, UnknownRootKeepsTheLastRootAndRaisesAgain) {
  TajRegPathManager pm;
  pm.SetRegPath("HKCU\\Software");
  // The path and SubPath are already stored when the lookup raises, but RootName still says HKCU.
  // The next path with the unknown root therefore differs from it again, is looked up again and
  // raises again.
  EXPECT_THROW(pm.SetRegPath("HKEY_CURRENT_USER\\X"), Exception);
  EXPECT_EQ(pm.RegPath, "HKEY_CURRENT_USER\\X");
  EXPECT_EQ(pm.SubPath, "X");
  EXPECT_EQ(pm.RootName, "HKCU");
  EXPECT_EQ(pm.RootKey, kCurrentUser);
  EXPECT_THROW(pm.SetRegPath("HKEY_CURRENT_USER\\Y"), Exception);
}

class CountSubKeysTest : public ::testing::Test {
 protected:
  // Declared before scope, so it outlives the time it is installed.
  MemoryRegistry reg;
  ScopedApi scope{reg};
};

TEST_F(CountSubKeysTest, CountsNeverCreatesAndNeverRaises) {
  for (const char* k : {"A", "B", "C"}) reg.CreateKey(std::string("HKCU\\Software\\T\\") + k);
  reg.SetAccess("HKCU\\Software\\T", 0);  // readable only with backup semantics
  EXPECT_EQ(CountSubKeys(kCurrentUser, "Software\\T"), 3);
  EXPECT_EQ(CountSubKeys(kCurrentUser, ""), 1);  // the root itself
  // Creating a key below Software would change this time, so an equal time afterwards shows
  // nothing was made even briefly.
  const std::uint64_t softwareTime = reg.LastWriteTime("HKCU\\Software");
  EXPECT_EQ(CountSubKeys(kCurrentUser, "Software\\New"), 0);
  EXPECT_EQ(CountSubKeys(kCurrentUser, "Software\\New\\Deeper"), 0);
  EXPECT_FALSE(reg.Exists("HKCU\\Software\\New"));
  EXPECT_EQ(reg.LastWriteTime("HKCU\\Software"), softwareTime);

  // A failure when asking for the key's information, and below it one when opening the key, both
  // come out as 0.
  reg.FailOn(MemoryRegistry::Op::QueryInfoKey, "HKCU\\Software\\T", kMoreData);
  EXPECT_EQ(CountSubKeys(kCurrentUser, "Software\\T"), 0);
  reg.FailOn(MemoryRegistry::Op::CreateKeyEx, "HKCU\\Software\\T", kAccessDenied);
  EXPECT_EQ(CountSubKeys(kCurrentUser, "Software\\T"), 0);
  reg.SetBackupPrivilege(false);
  // With the faults gone, only the missing privilege can explain the 0 for a key that plain access
  // cannot read.
  reg.ClearFaults();
  EXPECT_EQ(CountSubKeys(kCurrentUser, "Software\\T"), 0);
  // Not a valid handle, and still 0 instead of an exception.
  EXPECT_EQ(CountSubKeys(0x1234, ""), 0);
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace vsk::reg
