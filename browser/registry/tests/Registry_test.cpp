/*
 * Drives TRegistry against an in-memory registry and checks both the returned flag and the code
 * LastError then gives. The fixture builds a small tree below HKCU\Software\Test and puts it in
 * place as the API through ScopedApi, so each TRegistry made in a test body works on that tree.
 * Expected results are read back partly through TRegistry and partly from the memory registry
 * directly. After each test the fixture checks that no key handle is left open.
 */
#include "browser/registry/Registry.h"

#include <gtest/gtest.h>

#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::reg {
namespace {

class TRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // B comes into being as the parent of Child, which gives the deletion test a key that has a
    // sub key.
    for (const char* k : {"A", "B\\Child", "C"}) reg.CreateKey(std::string("HKCU\\Software\\Test\\") + k);
    reg.SetAccess("HKCU\\Software\\Test\\C", kKeyRead);
    // Hidden and NoNotify are not created above; SetAccess makes them, as the key list in
    // DeletesLeavesOnly shows.
    reg.SetAccess("HKCU\\Software\\Test\\Hidden", 0);
    reg.SetAccess("HKCU\\Software\\Test\\NoNotify", 0x20009);  // read, without KEY_NOTIFY
  }
  // A TRegistry local to the test body is destroyed before this runs, so the count also covers
  // what its destructor closes.
  void TearDown() override { EXPECT_EQ(reg.OpenHandleCount(), 0u) << "a key was left open"; }

  MemoryRegistry reg;
  // Declared after reg, so it is destroyed first and does not outlive the registry it refers to.
  ScopedApi scope{reg};
};

TEST_F(TRegistryTest, KeyExistsOpensForReadingOnly) {
  TRegistry r(kCurrentUser);
  struct Case {
    const char* key;
    bool exists;
    Status why;  // the code LastError gives then
  } cases[] = {
      {"Software\\Test\\A", true, kSuccess},
      {"\\Software\\Test\\C", true, kSuccess},  // read-only still exists
      {"Software\\Test\\NoNotify", true, kSuccess},
      {"Software\\Test\\Hidden", false, kAccessDenied},  // readable only in backup mode
      {"Software\\Test\\Missing", false, kFileNotFound},
      {"", true, kSuccess},
  };
  // One object serves all cases, so the success expected for "" after the failure on Missing shows
  // that an old error code does not linger.
  for (const Case& c : cases) {
    EXPECT_EQ(r.KeyExists(c.key), c.exists) << c.key;
    EXPECT_EQ(r.LastError(), c.why) << c.key;
  }
  EXPECT_FALSE(reg.Exists("HKCU\\Software\\Test\\Missing"));
}

TEST_F(TRegistryTest, DeletesLeavesOnly) {
  TRegistry r(kCurrentUser);
  EXPECT_FALSE(r.DeleteKey("Software\\Test\\B"));  // has a sub key
  EXPECT_EQ(r.LastError(), kAccessDenied);
  EXPECT_TRUE(reg.Exists("HKCU\\Software\\Test\\B\\Child"));
  EXPECT_FALSE(r.DeleteKey("Software\\Test\\C"));  // its rights refuse deletion
  EXPECT_EQ(r.LastError(), kAccessDenied);
  EXPECT_FALSE(r.DeleteKey("Software\\Test\\Missing"));
  EXPECT_EQ(r.LastError(), kFileNotFound);
  EXPECT_TRUE(r.DeleteKey("Software\\Test\\A"));
  EXPECT_EQ(r.LastError(), kSuccess);
  EXPECT_FALSE(reg.Exists("HKCU\\Software\\Test\\A"));
  // With a key open, a plain name counts from that key and a leading backslash from the root; both
  // forms are used below.
  ASSERT_TRUE(r.OpenKey("Software\\Test", false));
  EXPECT_FALSE(r.DeleteKey(""));  // never the open key or the root itself
  EXPECT_TRUE(r.DeleteKey("B\\Child"));
  // B was refused at the start of the test; it can go now because its one sub key was deleted just
  // before.
  EXPECT_TRUE(r.DeleteKey("\\Software\\Test\\B"));
  EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"C", "Hidden", "NoNotify"}));
}

TEST_F(TRegistryTest, DeleteValueWorksOnTheOpenKey) {
  reg.SetDword("HKCU\\Software\\Test\\A", "v", 1);
  reg.SetDword("HKCU\\Software\\Test\\C", "v", 1);
  TRegistry r;
  EXPECT_FALSE(r.DeleteValue("v"));  // no key open
  EXPECT_EQ(r.LastError(), kInvalidHandle);
  ASSERT_TRUE(r.OpenKey("Software\\Test\\A", false));
  EXPECT_TRUE(r.DeleteValue("v"));
  EXPECT_FALSE(r.DeleteValue("v"));
  EXPECT_EQ(r.LastError(), kFileNotFound);
  EXPECT_FALSE(reg.ReadValue("HKCU\\Software\\Test\\A", "v"));
  EXPECT_FALSE(r.OpenKey("\\Software\\Test\\C", false));  // ordinary rights: full access refused
  EXPECT_EQ(r.LastError(), kAccessDenied);
  EXPECT_FALSE(r.OpenKey("\\Software\\Test\\Gone", false));
  EXPECT_EQ(r.LastError(), kFileNotFound);
  EXPECT_FALSE(reg.Exists("HKCU\\Software\\Test\\Gone")) << "opened, never made";
  // The leading backslash makes the path count from the root, not from the key A opened earlier,
  // and CurrentPath gives it without the backslash.
  ASSERT_TRUE(r.OpenKeyReadOnly("\\Software\\Test\\C"));
  EXPECT_EQ(r.CurrentPath(), "Software\\Test\\C");
  EXPECT_FALSE(r.DeleteValue("v"));
  EXPECT_TRUE(reg.ReadValue("HKCU\\Software\\Test\\C", "v"));
}

TEST_F(TRegistryTest, OpenKeyPathsAndRootChanges) {
  TRegistry r;
  EXPECT_EQ(r.RootKey(), kCurrentUser);
  ASSERT_TRUE(r.OpenKeyReadOnly(""));  // the root's own names, as for a parent at level 1
  EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"Software"}));
  ASSERT_TRUE(r.OpenKey("Software", false));
  // Counts from the open key Software, so the path grows to Software\Test.
  ASSERT_TRUE(r.OpenKey("Test", false));
  EXPECT_EQ(r.CurrentPath(), "Software\\Test");
  ASSERT_TRUE(r.OpenKey("New", true));
  EXPECT_EQ(r.CurrentPath(), "Software\\Test\\New");
  EXPECT_TRUE(reg.Exists("HKCU\\Software\\Test\\New"));
  // Changing the root drops the open key: the handle is 0, and the name list below is empty
  // because nothing is open.
  r.SetRootKey(kLocalMachine);
  EXPECT_EQ(r.CurrentKey(), 0u);
  EXPECT_FALSE(r.OpenKey("Software", false));
  EXPECT_TRUE(r.GetKeyNames().empty());
}

}  // namespace
}  // namespace vsk::reg
