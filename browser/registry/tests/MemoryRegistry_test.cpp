/*
 * Drives the in-memory registry through the same interface the browser uses and checks status
 * codes, returned sizes, ordering and handle counts. The tests prepare keys and values with the
 * path helpers, which take a full path including the root, then act on them through handles opened
 * below kCurrentUser with paths relative to it. Handles, faults and the clock are state inside the
 * registry object, so the order of calls within a test matters. The last test leaves the contents
 * alone and checks how a registry is installed as the current one and removed again.
 */
#include "browser/registry/testing/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/registry/Text.h"

namespace vsk::reg {
namespace {

// For the path helpers only. Calls that take a parent handle name the same key as "Software\\T"
// below kCurrentUser.
constexpr const char* kBase = "HKEY_CURRENT_USER\\Software\\T";

// GoogleTest builds a new fixture for each test, so keys, faults and open handles never carry over
// from one to the next.
class MemoryRegistryTest : public ::testing::Test {
 protected:
  // The caller owns the handle. A failed open is reported but does not stop the test, since
  // ASSERT_EQ cannot be used in a function that returns a value.
  Key Open(const std::string& sub, std::uint32_t access = kKeyAllAccess) {
    Key k = 0;
    EXPECT_EQ(reg.OpenKeyEx(kCurrentUser, sub, access, &k), kSuccess) << sub;
    return k;
  }
  MemoryRegistry reg;
};

// Disposition 1 means the key was created, 2 that it existed already.
TEST_F(MemoryRegistryTest, CreateKeyExCreatesPathsAndReportsDisposition) {
  Key k = 0;
  std::uint32_t disp = 0;
  ASSERT_EQ(reg.CreateKeyEx(kCurrentUser, "Software\\T\\A\\B", 0, kKeyAllAccess, &k, &disp), kSuccess);
  EXPECT_EQ(disp, 1u);
  EXPECT_TRUE(reg.Exists("HKCU\\Software\\T\\A\\B"));
  Key again = 0;
  // The same path in small letters finds the key made above, yet the caller still gets a handle of
  // its own to close.
  ASSERT_EQ(reg.CreateKeyEx(kCurrentUser, "software\\t\\a\\b", 0, kKeyAllAccess, &again, &disp), kSuccess);
  EXPECT_EQ(disp, 2u);
  EXPECT_NE(again, k);
  // An empty sub path opens the parent itself once more, as its own handle.
  Key self = 0;
  ASSERT_EQ(reg.CreateKeyEx(k, "", 0, kKeyAllAccess, &self, &disp), kSuccess);
  EXPECT_EQ(disp, 2u);
  EXPECT_NE(self, k);
  EXPECT_EQ(reg.OpenHandleCount(), 3u);
  for (Key h : {k, again, self}) EXPECT_EQ(reg.CloseKey(h), kSuccess);
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
  // A leading backslash is a bad path name, as advapi32 answers it.
  EXPECT_EQ(reg.CreateKeyEx(kCurrentUser, "\\Software", 0, kKeyAllAccess, &k, &disp), 161);
}

TEST_F(MemoryRegistryTest, OpenKeyExOpensExistingKeysOnly) {
  reg.CreateKey(kBase);
  Key k = 0;
  EXPECT_EQ(reg.OpenKeyEx(kCurrentUser, "Software\\T\\Missing", kKeyRead, &k), kFileNotFound);
  EXPECT_FALSE(reg.Exists("HKCU\\Software\\T\\Missing"));
  // The roots are always there and never closed.
  ASSERT_EQ(reg.OpenKeyEx(kCurrentUser, "", kKeyRead, &k), kSuccess);
  // Opening a root with an empty path gives back the predefined handle itself, so the open count
  // stays at zero.
  EXPECT_EQ(k, kCurrentUser);
  EXPECT_EQ(reg.CloseKey(kCurrentUser), kSuccess);
  // Opening through kCurrentUser after closing it shows that the close had no effect on the root.
  EXPECT_EQ(reg.OpenKeyEx(kCurrentUser, "SOFTWARE\\t", kKeyRead, &k), kSuccess);
  EXPECT_EQ(reg.CloseKey(k), kSuccess);
  EXPECT_EQ(reg.CloseKey(k), kInvalidHandle);
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(MemoryRegistryTest, SubKeysSortIgnoringCaseValuesKeepCreationOrder) {
  // In the order of the UTF-16 units of the small letters, as Wine keeps
  // them: _ (0x5F) before a (0x61), ü (U+00FC), Ł (U+0141), š (U+0161),
  // Cyrillic, € (U+20AC), the surrogates of 😀 (U+D83D) before Ａ (U+FF21).
  for (const char* name : {"beta", "€uro", "Alpha", "_x", "šalter", "Gamma", "alpha2", "Über", "Ａ", "\U0001F600",
                           "Привет", "Łukasz", "Lukasz"})
    reg.CreateKey(std::string(kBase) + "\\" + name);
  for (const char* asked : {"ŠALTER", "привет", "łUKASZ", "ａ"})
    EXPECT_TRUE(reg.Exists(std::string(kBase) + "\\" + asked)) << asked;
  // Created in an order that is neither sorted nor reversed, so a sorted enumeration could not
  // pass by chance.
  for (const char* name : {"z", "A", "m"}) reg.SetDword(kBase, name, 1);
  Key k = Open("Software\\T");
  std::vector<std::string> keys, values;
  // Lengths go in as 64 characters, but names come out as UTF-8, so the buffer needs room for the
  // most bytes one UTF-16 unit can take.
  char buf[64 * kUtf8BytesPerUnit];
  for (std::uint32_t i = 0;; ++i) {
    // Reset on each pass, because the call overwrites the capacity with the length of the name it
    // returned.
    std::uint32_t len = 64;
    const Status s = reg.EnumKeyEx(k, i, buf, &len);
    if (s == kNoMoreItems) break;
    ASSERT_EQ(s, kSuccess);
    EXPECT_EQ(len, Utf16Length(buf)) << "characters, as the registry counts";
    keys.push_back(buf);
  }
  for (std::uint32_t i = 0;; ++i) {
    std::uint32_t len = 64;
    const Status s = reg.EnumValue(k, i, buf, &len, nullptr, nullptr, nullptr);
    if (s == kNoMoreItems) break;
    ASSERT_EQ(s, kSuccess);
    values.push_back(buf);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"_x", "Alpha", "alpha2", "beta", "Gamma", "Lukasz", "Über", "Łukasz",
                                            "šalter", "Привет", "€uro", "\U0001F600", "Ａ"}));
  EXPECT_EQ(values, (std::vector<std::string>{"z", "A", "m"}));
  reg.CloseKey(k);
}

TEST_F(MemoryRegistryTest, SmallBuffersGiveMoreDataWithTheNeededSize) {
  // The class name of 300 characters is meant to overflow the 257-character buffer used further
  // down.
  reg.CreateKey(std::string(kBase) + "\\LongKeyName", std::string(300, 'c'));
  reg.SetString(kBase, "LongName", "hello");  // 12 bytes of UTF-16 with the zero
  Key k = Open("Software\\T");
  char name[4 * kUtf8BytesPerUnit];
  std::uint8_t data[4];
  std::uint32_t len = 4;
  EXPECT_EQ(reg.EnumKeyEx(k, 0, name, &len), kMoreData);
  EXPECT_EQ(reg.EnumKey(k, 0, name, 4), kMoreData);
  len = 4;
  std::uint32_t dataLen = sizeof data;
  // Both buffers are too small here: the name has 8 characters and the data 12 bytes. The data
  // size is reported all the same.
  EXPECT_EQ(reg.EnumValue(k, 0, name, &len, nullptr, data, &dataLen), kMoreData);
  EXPECT_EQ(dataLen, 12u);
  dataLen = sizeof data;
  std::uint32_t type = 0;
  EXPECT_EQ(reg.QueryValueEx(k, "longname", &type, data, &dataLen), kMoreData);
  EXPECT_EQ(dataLen, 12u);
  dataLen = 0;
  // A null data pointer asks for type and size only, so a length of 0 is a success here and not
  // kMoreData.
  EXPECT_EQ(reg.QueryValueEx(k, "LongName", &type, nullptr, &dataLen), kSuccess);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(dataLen, 12u);
  EXPECT_EQ(reg.QueryValueEx(k, "Missing", &type, nullptr, &dataLen), kFileNotFound);
  EXPECT_EQ(reg.EnumKeyEx(k, 1, name, &len), kNoMoreItems);
  EXPECT_EQ(reg.EnumValue(k, 1, name, &len, nullptr, nullptr, nullptr), kNoMoreItems);

  Key sub = Open("Software\\T\\LongKeyName");
  char cls[257 * kUtf8BytesPerUnit];
  std::uint32_t clsLen = 257;
  std::uint32_t subKeys = 9;
  EXPECT_EQ(
      reg.QueryInfoKey(sub, cls, &clsLen, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      kMoreData);
  std::uint32_t maxSub = 0, values = 0, maxName = 0, maxData = 0;
  clsLen = 257;
  EXPECT_EQ(
      reg.QueryInfoKey(k, cls, &clsLen, &subKeys, &maxSub, nullptr, &values, &maxName, &maxData, nullptr, nullptr),
      kSuccess);
  EXPECT_EQ(clsLen, 0u);
  // Name lengths leave out the terminating zero (LongKeyName 11, LongName 8), while the data size
  // includes it: 6 characters of 2 bytes make 12.
  EXPECT_EQ((std::vector<std::uint32_t>{subKeys, maxSub, values, maxName, maxData}),
            (std::vector<std::uint32_t>{1, 11, 1, 8, 12}));
  reg.CloseKey(sub);
  reg.CloseKey(k);
}

TEST_F(MemoryRegistryTest, KeyRightsAndHandleMasksAreEnforced) {
  const std::string ro = std::string(kBase) + "\\ReadOnly";
  const std::string hidden = std::string(kBase) + "\\Hidden";
  reg.SetAccess(ro, kKeyRead);
  reg.SetAccess(hidden, 0);
  struct Case {
    const char* sub;
    std::uint32_t access;
    Status expected;
  } cases[] = {
      {"Software\\T\\ReadOnly", kKeyAllAccess, kAccessDenied},
      {"Software\\T\\ReadOnly", kKeyReadWriteCreate, kAccessDenied},
      {"Software\\T\\ReadOnly", kKeyRead, kSuccess},
      {"Software\\T\\Hidden", kKeyRead, kAccessDenied},
      {"Software\\T\\Hidden", kKeyQueryValue, kAccessDenied},
  };
  for (const Case& c : cases) {
    Key k = 0;
    EXPECT_EQ(reg.OpenKeyEx(kCurrentUser, c.sub, c.access, &k), c.expected) << c.sub << " " << c.access;
    if (c.expected == kSuccess) reg.CloseKey(k);
    std::uint32_t disp = 0;
    // The key exists already, so creating it must pass the same rights check as opening it.
    EXPECT_EQ(reg.CreateKeyEx(kCurrentUser, c.sub, 0, c.access, &k, &disp), c.expected) << c.sub;
    if (c.expected == kSuccess) {
      // A handle permits only what it was opened with.
      const std::uint8_t one = 1;
      EXPECT_EQ(reg.SetValueEx(k, "x", kRegBinary, &one, 1), kAccessDenied);
      EXPECT_EQ(reg.DeleteValue(k, "x"), kAccessDenied);
      std::uint32_t n = 0;
      EXPECT_EQ(
          reg.QueryInfoKey(k, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
          kSuccess);
      reg.CloseKey(k);
    }
  }
  // Backup semantics open both, while the privileges are held.
  for (const std::string sub : {"Software\\T\\ReadOnly", "Software\\T\\Hidden"}) {
    Key k = 0;
    // Full access is granted even on the key whose rights are 0. The disposition pointer may be
    // null.
    ASSERT_EQ(reg.CreateKeyEx(kCurrentUser, sub, kOptionBackupRestore, kKeyAllAccess, &k, nullptr), kSuccess);
    reg.CloseKey(k);
  }
  reg.SetBackupPrivilege(false);
  Key k = 0;
  EXPECT_EQ(reg.CreateKeyEx(kCurrentUser, "Software\\T\\Hidden", kOptionBackupRestore, kKeyAllAccess, &k, nullptr),
            kAccessDenied);
  // The refused opens and creates above must not have left a handle behind.
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(MemoryRegistryTest, DeleteKeyRefusesParentsAndInvalidatesHandles) {
  reg.CreateKey(std::string(kBase) + "\\A\\B");
  Key b = Open("Software\\T\\A\\B");
  // A still holds B, and a key with sub keys is not deleted.
  EXPECT_EQ(reg.DeleteKey(kCurrentUser, "Software\\T\\A"), kAccessDenied);
  EXPECT_EQ(reg.DeleteKey(kCurrentUser, "Software\\T\\Missing"), kFileNotFound);
  EXPECT_EQ(reg.DeleteKey(kCurrentUser, "Software\\T\\A\\B"), kSuccess);
  EXPECT_FALSE(reg.Exists(std::string(kBase) + "\\A\\B"));
  std::uint32_t n = 0;
  // The handle outlives its key: using it reports the deletion rather than an invalid handle, and
  // it still has to be closed.
  EXPECT_EQ(reg.QueryValueEx(b, "", nullptr, nullptr, &n), kKeyDeleted);
  EXPECT_EQ(reg.QueryInfoKey(b, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            kKeyDeleted);
  EXPECT_EQ(reg.CloseKey(b), kSuccess);
  // Another program removing a whole tree leaves the handles below it dead.
  Key a = Open("Software\\T\\A");
  EXPECT_TRUE(reg.RemoveKey(kBase));
  Key child = 0;
  // RemoveKey was given the parent of A, so the deletion has to reach handles further down. Even
  // an empty sub path fails on such a handle.
  EXPECT_EQ(reg.OpenKeyEx(a, "", kKeyRead, &child), kKeyDeleted);
  reg.CloseKey(a);
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(MemoryRegistryTest, FaultsHitTheNamedOperationAndKey) {
  reg.CreateKey(std::string(kBase) + "\\X");
  // Short root name and small letters on purpose: the fault must still match the key created as X.
  reg.FailOn(MemoryRegistry::Op::QueryInfoKey, "HKCU\\software\\t\\x", kMoreData, MemoryRegistry::Times::Once);
  reg.FailOn(MemoryRegistry::Op::OpenKeyEx, "HKEY_CURRENT_USER\\Software\\T\\X", kAccessDenied);
  Key x = 0, t = Open("Software\\T");
  std::uint32_t n = 0;
  auto query = [&](Key k) {
    return reg.QueryInfoKey(k, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  };
  // This query must not use up the one-time fault, which waits for X.
  EXPECT_EQ(query(t), kSuccess);  // another key is untouched
  EXPECT_EQ(reg.OpenKeyEx(kCurrentUser, "Software\\T\\X", kKeyRead, &x), kAccessDenied);
  // A fault on an open is matched against the key being opened, so it hits whether X is reached
  // from the root or from its parent.
  EXPECT_EQ(reg.OpenKeyEx(t, "X", kKeyRead, &x), kAccessDenied);  // always
  // Creating is a separate operation that the open fault does not cover, which is how the test
  // gets a handle on X.
  ASSERT_EQ(reg.CreateKeyEx(t, "X", 0, kKeyRead, &x, nullptr), kSuccess);
  EXPECT_EQ(query(x), kMoreData);
  EXPECT_EQ(query(x), kSuccess);  // once
  reg.ClearFaults();
  EXPECT_EQ(reg.OpenKeyEx(t, "X", kKeyRead, &x), kSuccess);
}

TEST_F(MemoryRegistryTest, ChangesAdvanceTheLastWriteTime) {
  // Set before the key is created, so that the creation is stamped with a later time than 1000.
  reg.SetClock(1000);
  reg.CreateKey(kBase);
  const std::uint64_t created = reg.LastWriteTime(kBase);
  Key k = Open("Software\\T");
  const std::uint8_t v = 7;
  ASSERT_EQ(reg.SetValueEx(k, "v", kRegBinary, &v, 1), kSuccess);
  FileTime ft;
  ASSERT_EQ(reg.QueryInfoKey(k, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ft),
            kSuccess);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const std::uint64_t written = (std::uint64_t{ft.high} << 32) | ft.low;
  EXPECT_GT(created, 1000u);
  EXPECT_GT(written, created);
  // Setting the value was the last change; opening and querying do not move the clock.
  EXPECT_EQ(written, reg.Clock());
  reg.CloseKey(k);
}

TEST(MemoryRegistryApi, ScopedApiInstallsAndRestores) {
  RegistryApi* before = &Api();
  {
    MemoryRegistry mine;
    // Declared after the registry and so destroyed first: the previous one is back in place before
    // this one goes away.
    ScopedApi scope(mine);
    EXPECT_EQ(&Api(), &mine);
  }
  EXPECT_EQ(&Api(), before);
}

}  // namespace
}  // namespace vsk::reg
