/*
 * Checks how TNTRegistry opens, reads, writes and lists keys, with a registry held in memory in
 * place of the system's. A fixture test lays out keys and rights directly on reg, acts through a
 * TNTRegistry, then compares its answers with the state of reg or with the calls reg recorded. The
 * TNTRegistry is not handed reg: the fixture's scope routes its calls there. Recording has to be
 * switched on before the calls whose access masks a test wants to see.
 */
#include "browser/registry/NTReg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/registry/testing/MemoryRegistry.h"

namespace vsk::reg {
namespace {

using Op = MemoryRegistry::Op;

class NTRegTest : public ::testing::Test {
 protected:
  // Runs after the test body has ended, when the TNTRegistry objects local to it are already
  // destroyed, so a count above zero means that not even the destructor released a handle.
  void TearDown() override { EXPECT_EQ(reg.OpenHandleCount(), 0u) << "a key was left open"; }

  // The access masks of the calls of one kind, in order.
  std::vector<std::uint32_t> Masks(Op op) const {
    std::vector<std::uint32_t> masks;
    for (const auto& call : reg.Calls())
      if (call.op == op) masks.push_back(call.access);
    return masks;
  }

  // Runs body and returns the message of the ERegistryException it raises.
  static std::string Raised(const std::function<void()>& body) {
    try {
      body();
    } catch (const ERegistryException& e) {
      return e.what();
    }
    return "(nothing raised)";
  }

  // Declared before scope, which is built from it: members are destroyed in reverse order, so
  // scope ends while reg still exists.
  MemoryRegistry reg;
  ScopedApi scope{reg};
};

// OpenKey asks for full access first, then kKeyReadWriteCreate, then kKeyRead, and stops at the
// first mask the key grants. With canCreate the kKeyRead try is left out, so a read-only key that
// opens without canCreate fails to open with it.
TEST_F(NTRegTest, OpenKeyFallsBackToSmallerRights) {
  using V = std::vector<std::uint32_t>;
  struct Case {
    const char* what;
    std::uint32_t granted;  // 0xFFFFFFFF: the key is missing
    bool canCreate;
    bool opened;
    V masks;
  } cases[] = {
      {"full access", kKeyAllAccess, false, true, V{kKeyAllAccess}},
      {"no delete or notify", kKeyReadWriteCreate, false, true, V{kKeyAllAccess, kKeyReadWriteCreate}},
      {"read only", kKeyRead, false, true, V{kKeyAllAccess, kKeyReadWriteCreate, kKeyRead}},
      {"unreadable", 0, false, false, V{kKeyAllAccess, kKeyReadWriteCreate, kKeyRead}},
      {"missing", 0xFFFFFFFF, false, false, V{kKeyAllAccess, kKeyReadWriteCreate, kKeyRead}},
      {"create, full access", kKeyAllAccess, true, true, V{kKeyAllAccess}},
      {"create, no delete", kKeyReadWriteCreate, true, true, V{kKeyAllAccess, kKeyReadWriteCreate}},
      {"create, read only", kKeyRead, true, false, V{kKeyAllAccess, kKeyReadWriteCreate}},
      {"create, missing", 0xFFFFFFFF, true, true, V{kKeyAllAccess}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reg.RemoveKey("HKCU\\Software\\T");
    // SetAccess also makes the key, which is why the missing cases must skip it.
    if (c.granted != 0xFFFFFFFF) reg.SetAccess("HKCU\\Software\\T\\K", c.granted);
    reg.RecordCalls(true);
    // Recording stays on from the first case, so earlier calls have to be dropped for the masks to
    // show this case's tries alone.
    reg.ClearCalls();
    TNTRegistry nt;
    EXPECT_EQ(nt.OpenKey("Software\\T\\K", c.canCreate), c.opened);
    EXPECT_EQ(Masks(c.canCreate ? Op::CreateKeyEx : Op::OpenKeyEx), c.masks);
    EXPECT_EQ(nt.CurrentPath(), c.opened ? "Software\\T\\K" : "");
    EXPECT_EQ(nt.CurrentKey() != 0, c.opened);
    // The key exists afterwards if the case set it up or the open made it: "create, read only"
    // fails to open and still exists, while "create, missing" exists only because OpenKey created
    // it.
    EXPECT_EQ(reg.Exists("HKCU\\Software\\T\\K"), c.granted != 0xFFFFFFFF || c.opened);
  }
}

TEST_F(NTRegTest, WritingThroughAReadOnlyOpenRaises) {
  reg.SetDword("HKCU\\Software\\T", "Menu", 0);
  reg.SetAccess("HKCU\\Software\\T", kKeyRead);
  TNTRegistry nt;
  // Succeeds because the third try, kKeyRead, is granted, so the lack of write rights first shows
  // at the write.
  ASSERT_TRUE(nt.OpenKey("Software\\T", false));
  EXPECT_EQ(Raised([&] { nt.WriteBool("Menu", true); }), "Failed to set data for 'Menu'");
  EXPECT_FALSE(nt.ReadBool("Menu"));  // reading works, and nothing changed
  EXPECT_EQ(reg.ReadValue("HKCU\\Software\\T", "Menu")->data, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  nt.CloseKey();
  EXPECT_EQ(Raised([&] { nt.WriteInteger("Menu", 1); }), "Failed to set data for 'Menu'");
}

TEST_F(NTRegTest, ReadIntegerChecksTypeAndSize) {
  const std::string key = "HKCU\\Software\\T";
  reg.SetDword(key, "Five", 5);
  reg.SetDword(key, "Minus", 0xFFFFFFFF);
  reg.SetDword(key, "Two", 2);
  // The bytes equal those of DWORD 5, so the type alone makes ReadInteger raise.
  reg.SetValue(key, "Bin4", kRegBinary, {5, 0, 0, 0});
  // Sixteen characters and the zero take 34 bytes, more than an integer's four, so the read itself
  // fails and the message is the one for a missing value, not for a wrong type.
  reg.SetString(key, "Long", "longer than four");
  reg.SetString(key, "Short", "a");              // four bytes of UTF-16 with its zero
  // Lowest byte first: 7 + 1 * 256 = 263, which is 0x107, with the upper two bytes left at zero.
  reg.SetValue(key, "Word", kRegDword, {7, 1});  // short data read into a zeroed buffer
  struct Case {
    const char* name;
    std::int32_t value;
    const char* error;  // null: reads
  } cases[] = {
      {"Five", 5, nullptr},
      {"five", 5, nullptr},
      {"Minus", -1, nullptr},
      {"Word", 0x107, nullptr},
      {"Bin4", 0, "Invalid data type for 'Bin4'"},
      {"Short", 0, "Invalid data type for 'Short'"},
      {"Long", 0, "Failed to get data for 'Long'"},
      {"Missing", 0, "Failed to get data for 'Missing'"},
  };
  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKey("Software\\T", false));
  for (const Case& c : cases) {
    if (c.error)
      EXPECT_EQ(Raised([&] { nt.ReadInteger(c.name); }), c.error);
    else
      EXPECT_EQ(nt.ReadInteger(c.name), c.value) << c.name;
  }
  EXPECT_TRUE(nt.ReadBool("Two"));
  nt.WriteBool("Flag", true);
  nt.WriteInteger("Neg", -2);
  EXPECT_EQ(reg.ReadValue(key, "Flag")->type, kRegDword);
  EXPECT_EQ(reg.ReadValue(key, "Flag")->data, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(nt.ReadInteger("Neg"), -2);
}

TEST_F(NTRegTest, PathsAreRelativeToTheOpenKeyOrAbsolute) {
  struct Step {
    const char* open;
    const char* currentPath;
    const char* fullPath;  // where a written value lands
  };
  // The steps of a run share one TNTRegistry, so each starts from the key the step before left
  // open. After "A", "Sub" leads to A\Sub, but "\Sub" starts again at the root; an empty path
  // stays at the open key, or opens the root if there is none.
  const std::vector<std::vector<Step>> runs = {
      {{"A", "A", "HKCU\\A"}, {"Sub", "A\\Sub", "HKCU\\A\\Sub"}},
      {{"A", "A", "HKCU\\A"}, {"\\Sub", "Sub", "HKCU\\Sub"}},
      {{"X\\Y", "X\\Y", "HKCU\\X\\Y"}, {"", "X\\Y", "HKCU\\X\\Y"}},
      {{"", "", "HKCU"}, {"Z", "Z", "HKCU\\Z"}},
  };
  for (const auto& run : runs) {
    TNTRegistry nt;
    for (const Step& s : run) {
      SCOPED_TRACE(s.open);
      ASSERT_TRUE(nt.OpenKey(s.open, true));
      EXPECT_EQ(nt.CurrentPath(), s.currentPath);
      nt.WriteInteger("Here", 1);
      EXPECT_TRUE(reg.ReadValue(s.fullPath, "Here").has_value());
    }
  }
}

TEST_F(NTRegTest, FailedOpenKeepsTheOpenKeyAndRootChangesCloseIt) {
  reg.CreateKey("HKCU\\A");
  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKey("A", false));
  const Key a = nt.CurrentKey();
  EXPECT_FALSE(nt.OpenKey("Missing", false));
  EXPECT_EQ(nt.CurrentKey(), a);
  EXPECT_EQ(nt.CurrentPath(), "A");
  // Setting the root that is already set counts as no change, so the handle survives.
  nt.SetRootKey(kCurrentUser);
  EXPECT_EQ(nt.CurrentKey(), a);
  nt.SetRootKey(kLocalMachine);
  EXPECT_EQ(nt.CurrentKey(), 0u);
  EXPECT_EQ(nt.CurrentPath(), "");
  // Checked while nt is still alive, so it was SetRootKey that closed the handle and not the
  // destructor.
  EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(NTRegTest, BackupModeOpensRefusingKeysAndNeverCreatesMissingOnes) {
  reg.SetDword("HKLM\\Secret", "V", 3);
  // Access 0 refuses all three masks of OpenKey, yet the backup-mode open below still reaches the
  // key and its data.
  reg.SetAccess("HKLM\\Secret", 0);
  TNTRegistry nt;
  nt.SetRootKey(kLocalMachine);
  EXPECT_FALSE(nt.OpenKey("Secret", false));
  ASSERT_TRUE(nt.OpenKeyBackupMode("\\Secret"));
  EXPECT_EQ(nt.CurrentPath(), "Secret");
  EXPECT_EQ(nt.ReadInteger("V"), 3);
  // On Windows a key's write time changes when a sub key is added or deleted, so comparing it can
  // reveal a key that was made and deleted again, which Exists alone would miss.
  const std::uint64_t secretTime = reg.LastWriteTime("HKLM\\Secret");
  EXPECT_FALSE(nt.OpenKeyBackupMode("New"));
  EXPECT_EQ(nt.CurrentPath(), "Secret") << "a failed open keeps the open key";
  EXPECT_FALSE(reg.Exists("HKLM\\Secret\\New"));
  EXPECT_EQ(reg.LastWriteTime("HKLM\\Secret"), secretTime);

  // A key that lets itself be read opens for reading only, without backup
  // semantics; one that refuses it is opened in backup mode, and there full
  // access refused makes the second try ask for 0x2001F.
  reg.CreateKey("HKLM\\Open");
  reg.RecordCalls(true);
  ASSERT_TRUE(nt.OpenKeyBackupMode("\\Open"));
  EXPECT_EQ(Masks(Op::OpenKeyEx), std::vector<std::uint32_t>{kKeyQueryValue | kKeyEnumerateSubKeys});
  EXPECT_TRUE(Masks(Op::CreateKeyEx).empty());
  reg.ClearCalls();
  reg.SetAccess("HKLM\\Other", 0);
  reg.FailOn(Op::CreateKeyEx, "HKLM\\Other", kAccessDenied, MemoryRegistry::Times::Once);
  ASSERT_TRUE(nt.OpenKeyBackupMode("\\Other"));
  EXPECT_EQ(Masks(Op::CreateKeyEx), (std::vector<std::uint32_t>{kKeyAllAccess, kKeyReadWriteCreate}));
  for (const auto& call : reg.Calls())
    if (call.op == Op::CreateKeyEx) {
      EXPECT_EQ(call.options & kOptionBackupRestore, kOptionBackupRestore);
    }
  reg.SetAccess("HKLM\\Gone", 0);
  // Without Times::Once the failure outlasts the first try, so both masks are refused and Other
  // stays open.
  reg.FailOn(Op::CreateKeyEx, "HKLM\\Gone", kAccessDenied);
  EXPECT_FALSE(nt.OpenKeyBackupMode("\\Gone"));
  EXPECT_EQ(nt.CurrentPath(), "Other");
}

TEST_F(NTRegTest, NamesComeInRegistryOrder) {
  // Sub keys come back sorted without regard to case, Alpha before beta, whatever order they were
  // made in; values keep the order in which they were set, the unnamed one included.
  for (const char* k : {"beta", "Alpha", "gamma"}) reg.CreateKey(std::string("HKCU\\T\\") + k);
  for (const char* v : {"z", "", "a"}) reg.SetDword("HKCU\\T", v, 1);
  reg.CreateKey("HKCU\\Empty");
  TNTRegistry nt;
  std::vector<std::string> names{"stale"};
  nt.GetKeyNames(names);  // no key open
  EXPECT_TRUE(names.empty());
  nt.GetValueNames(names);
  EXPECT_TRUE(names.empty());

  ASSERT_TRUE(nt.OpenKey("T", false));
  nt.GetKeyNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  nt.GetValueNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"z", "", "a"}));

  // A failing index is left out and the rest still come.
  reg.FailOn(Op::EnumKeyEx, "HKCU\\T", 6, MemoryRegistry::Times::Once);
  // The one failure hits the first index, Alpha; the listing goes on to beta and gamma instead of
  // ending there.
  nt.GetKeyNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"beta", "gamma"}));

  ASSERT_TRUE(nt.OpenKey("\\Empty", false));
  nt.GetKeyNames(names);
  EXPECT_TRUE(names.empty());
  nt.GetValueNames(names);
  EXPECT_TRUE(names.empty());
}

TEST_F(NTRegTest, DefaultValueAndDataInfo) {
  reg.CreateKey("HKCU\\T");
  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKey("T", false));
  EXPECT_FALSE(nt.ValueExists(""));
  reg.SetString("HKCU\\T", "", "x");
  EXPECT_TRUE(nt.ValueExists(""));
  TNTDataInfo info;
  ASSERT_TRUE(nt.GetDataInfo("", info));
  EXPECT_EQ(info.DataKind, dkString);
  EXPECT_EQ(info.DataSize, 4u);  // "x" and its zero in UTF-16
  reg.SetValue("HKCU\\T", "q", kRegQword, std::vector<std::uint8_t>(8));
  ASSERT_TRUE(nt.GetDataInfo("q", info));
  EXPECT_EQ(info.DataKind, dkUnknown);
}

// Integer and binary run the other way round in kinds and types.
TEST(TNTRegistryKinds, MapToAndFromValueTypes) {
  struct Case {
    TDataKind kind;
    int number;
    std::uint32_t type;
  } cases[] = {
      {dkUnknown, 0, kRegNone},  {dkString, 1, kRegSz},     {dkExpandString, 2, kRegExpandSz},
      {dkInteger, 3, kRegDword}, {dkBinary, 4, kRegBinary},
  };
  for (const Case& c : cases) {
    // Pins the enumerators' numbers, so reordering TDataKind fails here. dkInteger is 3 where
    // REG_DWORD is 4, so a cast cannot replace the mapping.
    EXPECT_EQ(static_cast<int>(c.kind), c.number);
    EXPECT_EQ(TNTRegistry::KindToDataType(c.kind), c.type) << c.number;
    EXPECT_EQ(TNTRegistry::DataTypeToKind(c.type), c.kind) << c.type;
  }
  for (std::uint32_t type : {kRegDwordBigEndian, kRegLink, kRegMultiSz, kRegQword, 12u, 0xFFFFFFFFu})
    EXPECT_EQ(TNTRegistry::DataTypeToKind(type), dkUnknown) << type;
}

// Names of every script at the longest the registry allows (255 characters
// for keys, 16,383 for values), their lengths counted in characters as the
// registry counts them, and each listed whole by the buffers those lengths
// give.
TEST_F(NTRegTest, KeyInfoCountsCharactersAndTheLongestNamesAreListedWhole) {
  std::string longKey;
  for (int i = 0; i < 255; ++i) longKey += "Ж";  // two bytes each
  std::string longValue;
  // 16383 / 2 gives 8191 pairs, or 16382 units; the single-unit character added after the loop
  // makes 16383. In UTF-8 that is 8191 * 4 + 3 = 32767 bytes, so a length counted in bytes would
  // not match.
  for (int i = 0; i < 16383 / 2; ++i) longValue += "\U0001F600";  // a surrogate pair each
  longValue += "中";
  reg.CreateKey("HKCU\\T\\" + longKey);
  reg.CreateKey("HKCU\\T\\Łukasz");
  reg.SetDword("HKCU\\T", longValue, 1);
  reg.SetDword("HKCU\\T", "Привет", 2);
  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKey("T", false));
  TNTKeyInfo info;
  ASSERT_TRUE(nt.GetKeyInfo(info));
  EXPECT_EQ(info.MaxSubKeyLen, 255u);
  EXPECT_EQ(info.MaxValueLen, 16383u);
  EXPECT_EQ(info.NumSubKeys, 2u);
  EXPECT_EQ(info.NumValues, 2u);
  EXPECT_EQ(info.MaxDataLen, 4u);
  EXPECT_EQ((std::uint64_t{info.FileTime.high} << 32) | info.FileTime.low, reg.LastWriteTime("HKCU\\T"));
  std::vector<std::string> names;
  nt.GetKeyNames(names);
  // Sorted, although longKey was created first: Ł is U+0141 and Ж is U+0416.
  EXPECT_EQ(names, (std::vector<std::string>{"Łukasz", longKey}));
  nt.GetValueNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{longValue, "Привет"}));
  nt.CloseKey();
  EXPECT_FALSE(nt.GetKeyInfo(info));
}

}  // namespace
}  // namespace vsk::reg
