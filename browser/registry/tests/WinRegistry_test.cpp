// The registry layer against the real registry under Wine (or Windows): a
// key of its own below HKCU\Software\vsk-tests, removed afterwards.
#include "browser/registry/WinRegistry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "browser/registry/AnsiText.h"
#include "browser/registry/KeyHandle.h"
#include "browser/registry/NTReg.h"
#include "browser/registry/ReadingOpen.h"
#include "browser/registry/Registry.h"
#include "browser/registry/ajRegistry.h"
#include "browser/registry/testing/MemoryRegistry.h"
#include "browser/registry/testing/WideNames.h"

namespace vsk::reg {
namespace {

const std::string kTestRoot = "Software\\vsk-tests";

class WinRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base = kTestRoot + "\\reg-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
  }
  void TearDown() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, base.c_str());
    HKEY left;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, base.c_str(), 0, KEY_READ, &left), ERROR_SUCCESS) << "not removed";
    HKEY parent;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kTestRoot.c_str(), 0, KEY_READ, &parent) == ERROR_SUCCESS) {
      DWORD left = 1;
      RegQueryInfoKeyA(parent, nullptr, nullptr, nullptr, &left, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr);
      RegCloseKey(parent);
      if (left == 0) RegDeleteKeyA(HKEY_CURRENT_USER, kTestRoot.c_str());
    }
  }
  // Reads a value straight from advapi32.
  bool RawDword(const std::string& sub, const std::string& name, DWORD& value, DWORD& type) {
    DWORD size = sizeof value;
    return RegGetValueA(HKEY_CURRENT_USER, sub.c_str(), name.c_str(), RRF_RT_ANY, &type, &value, &size) ==
           ERROR_SUCCESS;
  }
  std::string base;
};

TEST_F(WinRegistryTest, TheWindowsBuildRunsOnAdvapi32) {
  EXPECT_NE(dynamic_cast<WinRegistry*>(&Api()), nullptr);
  EXPECT_TRUE(SystemFacts().NtFamily);
}

TEST_F(WinRegistryTest, AccessorReadsAndWritesIntegersAndBools) {
  {
    TNTRegistry nt;
    ASSERT_TRUE(nt.OpenKey(base + "\\Settings", true));
    nt.WriteInteger("Count", -7);
    nt.WriteBool("Menu", true);
    EXPECT_EQ(nt.ReadInteger("Count"), -7);
    EXPECT_TRUE(nt.ReadBool("Menu"));
    EXPECT_TRUE(nt.ValueExists("menu"));
    EXPECT_FALSE(nt.ValueExists(""));
    EXPECT_THROW(nt.ReadInteger("Missing"), ERegistryException);
  }
  DWORD value = 0, type = 0;
  ASSERT_TRUE(RawDword(base + "\\Settings", "Menu", value, type));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 1u);
  ASSERT_TRUE(RawDword(base + "\\Settings", "Count", value, type));
  EXPECT_EQ(static_cast<LONG>(value), -7);

  const BYTE bin[4] = {5, 0, 0, 0};
  RegSetKeyValueA(HKEY_CURRENT_USER, (base + "\\Settings").c_str(), "Bin", REG_BINARY, bin, sizeof bin);
  RegSetKeyValueA(HKEY_CURRENT_USER, (base + "\\Settings").c_str(), "Text", REG_SZ, "longer text", 12);
  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKey("\\" + base + "\\Settings", false));
  auto message = [&](const char* name) -> std::string {
    try {
      nt.ReadInteger(name);
    } catch (const ERegistryException& e) {
      return e.what();
    }
    return "(nothing raised)";
  };
  EXPECT_EQ(message("Bin"), "Invalid data type for 'Bin'");
  EXPECT_EQ(message("Text"), "Failed to get data for 'Text'");
}

TEST_F(WinRegistryTest, MessagesAreAnsiTextOfTheCodePage) {
  std::string message;
  try {
    ShortNameToRootKey(Ansi("Schlüssel"));
  } catch (const Exception& e) {
    message = e.what();
  }
  wchar_t wide[128] = {};
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, message.c_str(), -1, wide, 128), 0);
  EXPECT_STREQ(wide, L"Schl\u00FCssel - Ung\u00FCltige HKEY-Beschreibung");
}

// The core's conversion stands in for the system's: the same byte for every
// character of the code page and its neighbourhood.
TEST(AnsiConversion, AgreesWithWideCharToMultiByte) {
  ASSERT_EQ(GetACP(), 1252u);
  std::vector<wchar_t> chars;
  for (wchar_t c = 1; c < 0x180; ++c) chars.push_back(c);
  for (wchar_t c : {0x20AC, 0x201A, 0x2026, 0x2122, 0x03A9, 0x4E2D}) chars.push_back(c);
  for (wchar_t c : chars) {
    char sys[8] = {};
    ASSERT_EQ(WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &c, 1, sys, sizeof sys, "?", nullptr), 1);
    char utf8[8] = {};
    ASSERT_GT(WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof utf8, nullptr, nullptr), 0);
    EXPECT_EQ(Ansi(utf8), std::string(1, sys[0])) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

// Refuses the larger masks for one key, as a key with restricted rights
// would, and passes everything else to advapi32; Wine itself enforces no
// key rights, only the mask a handle was opened with.
class RefusingRegistry : public WinRegistry {
 public:
  explicit RefusingRegistry(std::string refused) : refused_(std::move(refused)) {}
  Status OpenKeyEx(Key parent, const std::string& subKey, std::uint32_t access, Key* result) override {
    masks.push_back(access);
    if (subKey == refused_ && access != kKeyRead) return kAccessDenied;
    return WinRegistry::OpenKeyEx(parent, subKey, access, result);
  }
  std::vector<std::uint32_t> masks;

 private:
  std::string refused_;
};

TEST_F(WinRegistryTest, OpenKeyFallsBackToReadAndThenRefusesWrites) {
  HKEY made;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (base + "\\RO").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(made);
  RefusingRegistry refusing(base + "\\RO");
  ScopedApi scope(refusing);
  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKey(base + "\\RO", false));
  EXPECT_EQ(refusing.masks, (std::vector<std::uint32_t>{kKeyAllAccess, kKeyReadWriteCreate, kKeyRead}));
  // The real handle holds KEY_READ only, and the registry refuses the write.
  try {
    nt.WriteBool("Flag", true);
    ADD_FAILURE() << "the write went through";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'Flag'");
  }
  DWORD value, type;
  EXPECT_FALSE(RawDword(base + "\\RO", "Flag", value, type));
}

TEST_F(WinRegistryTest, KeyAndValueNamesAndSubKeyCounts) {
  const std::vector<std::string> keys = {"beta", "Alpha", Ansi("Über"), "gamma"};
  for (const std::string& k : keys) {
    HKEY made;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (base + "\\" + k).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &made, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(made);
  }
  const DWORD one = 1;
  for (const char* v : {"zeta", "", "Alpha"})
    RegSetKeyValueA(HKEY_CURRENT_USER, base.c_str(), v, REG_DWORD, &one, sizeof one);

  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKeyBackupMode(base));
  std::vector<std::string> names;
  nt.GetKeyNames(names);
  // Sorted with case ignored on Windows and Wine alike.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma", Ansi("Über")}));
  nt.GetValueNames(names);
  // Windows keeps values in creation order, Wine sorts them.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "Alpha", "zeta"}));
  TNTKeyInfo info;
  ASSERT_TRUE(nt.GetKeyInfo(info));
  EXPECT_EQ(info.NumSubKeys, 4u);
  EXPECT_EQ(info.NumValues, 3u);
  EXPECT_EQ(info.MaxDataLen, 4u);
  EXPECT_NE(info.FileTime.high, 0u);

  EXPECT_EQ(CountSubKeys(kCurrentUser, base), 4);
  EXPECT_EQ(CountSubKeys(kCurrentUser, base + "\\New"), 0);
  HKEY created;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (base + "\\New").c_str(), 0, KEY_READ, &created), ERROR_FILE_NOT_FOUND)
      << "counting made the key";
  EXPECT_GT(CountSubKeys(kCurrentUser, ""), 0);
}

// Names outside the ANSI code page: the A functions list them as names that
// open nothing (Wine spells "Привет" "??????" and "Łukasz" "Lukasz").
// Counting, opening and walking them must not make keys of those names.
TEST_F(WinRegistryTest, KeysTheAnsiFunctionsCannotSpellAreReadAsUnreadableAndNeverMade) {
  const std::wstring wbase(base.begin(), base.end());
  ASSERT_TRUE(test::MakeWideKeys(wbase, test::NamesOutsideAndInsideTheCodePage(), L"Inner"));
  const std::vector<std::wstring> made = test::WideSubKeys(wbase);
  const FILETIME before = test::LastWriteTime(wbase);

  TNTRegistry nt;
  ASSERT_TRUE(nt.OpenKeyBackupMode(base));
  std::vector<std::string> names;
  nt.GetKeyNames(names);
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const bool spelt = name == "Zeta";
    EXPECT_EQ(CountSubKeys(kCurrentUser, base + "\\" + name), spelt ? 1 : 0);
    TNTRegistry child;
    EXPECT_EQ(child.OpenKeyBackupMode(base + "\\" + name), spelt);
    Key key = 0;
    const Status s = OpenKeyToRead(Api(), kCurrentUser, base + "\\" + name, &key);
    EXPECT_EQ(s, spelt ? kSuccess : kFileNotFound);
    if (s == kSuccess) KeyHandle close(Api(), key);
  }
  // The key holds what it held, by its own names, and was not written to.
  EXPECT_EQ(test::WideSubKeys(wbase), made);
  EXPECT_TRUE(test::SameTime(test::LastWriteTime(wbase), before));
}

TEST_F(WinRegistryTest, TRegistryDeletesOnlyLeaves) {
  for (const char* k : {"\\Parent\\Child", "\\Leaf"}) {
    HKEY made;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, (base + k).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(made);
  }
  TRegistry r(kCurrentUser);
  EXPECT_TRUE(r.KeyExists(base + "\\Leaf"));
  EXPECT_FALSE(r.KeyExists(base + "\\Missing"));
  EXPECT_FALSE(r.DeleteKey(base + "\\Parent"));
  EXPECT_TRUE(r.KeyExists(base + "\\Parent\\Child"));
  EXPECT_TRUE(r.DeleteKey(base + "\\Leaf"));
  EXPECT_FALSE(r.KeyExists(base + "\\Leaf"));
  ASSERT_TRUE(r.OpenKeyReadOnly(base));
  EXPECT_EQ(r.GetKeyNames(), (std::vector<std::string>{"Parent"}));
  const DWORD one = 1;
  RegSetKeyValueA(HKEY_CURRENT_USER, base.c_str(), "v", REG_DWORD, &one, sizeof one);
  EXPECT_FALSE(r.DeleteValue("v"));  // opened for reading
  ASSERT_TRUE(r.OpenKey("\\" + base, false));
  EXPECT_TRUE(r.DeleteValue("v"));
  EXPECT_FALSE(r.DeleteValue("v"));
}

// The in-memory registry stands in for this one in the native tests: the
// codes the program tells apart must be the same.
TEST_F(WinRegistryTest, MemoryRegistryAnswersAsTheRealOne) {
  WinRegistry win;
  MemoryRegistry mem;
  struct Run {
    RegistryApi& api;
    std::vector<Status> codes;
    std::vector<std::uint32_t> sizes;
  } runs[] = {{win, {}, {}}, {mem, {}, {}}};
  for (Run& run : runs) {
    RegistryApi& a = run.api;
    auto code = [&](Status s) { run.codes.push_back(s); };
    Key k = 0, sub = 0, self = 0;
    std::uint32_t disp = 0;
    code(a.CreateKeyEx(kCurrentUser, "\\" + base, 0, kKeyAllAccess, &k, &disp));
    code(a.CreateKeyEx(kCurrentUser, base + "\\A\\B", 0, kKeyAllAccess, &k, &disp));
    run.sizes.push_back(disp);
    code(a.CloseKey(k));
    code(a.OpenKeyEx(kCurrentUser, base + "\\Missing", kKeyRead, &k));
    code(a.OpenKeyEx(kCurrentUser, base + "\\", kKeyAllAccess, &k));
    code(a.OpenKeyEx(k, "", kKeyAllAccess, &self));
    code(a.CloseKey(self));
    code(a.OpenKeyEx(k, "a\\b", kKeyRead, &sub));  // names ignore case
    const char text[] = "hello";
    code(a.SetValueEx(k, "LongName", kRegSz, reinterpret_cast<const std::uint8_t*>(text), sizeof text));
    code(a.SetValueEx(sub, "x", kRegSz, reinterpret_cast<const std::uint8_t*>(text), sizeof text));
    std::uint8_t data[4];
    std::uint32_t len = sizeof data, type = 0;
    code(a.QueryValueEx(k, "longname", &type, data, &len));
    run.sizes.push_back(len);
    len = 0;
    code(a.QueryValueEx(k, "LongName", &type, nullptr, &len));
    run.sizes.push_back(len);
    code(a.QueryValueEx(k, "Missing", &type, nullptr, &len));
    char name[3];
    std::uint32_t nameLen = sizeof name;
    code(a.EnumKeyEx(k, 0, name, &nameLen));
    code(a.EnumKeyEx(k, 1, name, &nameLen));
    code(a.EnumKey(k, 5, name, sizeof name));
    len = sizeof data;
    nameLen = sizeof name;
    code(a.EnumValue(k, 0, name, &nameLen, &type, data, &len));
    run.sizes.push_back(len);
    code(a.EnumValue(k, 1, name, &nameLen, nullptr, nullptr, nullptr));
    code(a.DeleteValue(k, "Missing"));
    code(a.DeleteKey(kCurrentUser, base + "\\A"));
    code(a.DeleteKey(kCurrentUser, base + "\\Missing"));
    code(a.DeleteKey(k, "A\\B"));
    std::uint32_t n = 0;
    code(a.QueryValueEx(sub, "x", &type, nullptr, &n));
    code(a.QueryInfoKey(sub, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    code(a.CloseKey(sub));
    code(a.DeleteKey(k, "A"));
    code(a.CloseKey(k));
    code(a.CloseKey(k));
    Key root = 0;
    code(a.OpenKeyEx(kCurrentUser, "", kKeyRead, &root));
    run.sizes.push_back(root == kCurrentUser);
  }
  EXPECT_EQ(runs[0].codes, runs[1].codes);
  EXPECT_EQ(runs[0].sizes, runs[1].sizes);
  EXPECT_EQ(mem.OpenHandleCount(), 0u);
}

// Names with letters of the whole code page: one key whatever their case,
// and the order the tree shows them in.
TEST_F(WinRegistryTest, MemoryRegistryFoldsAndOrdersNamesAsTheRealOne) {
  WinRegistry win;
  MemoryRegistry mem;
  const std::vector<std::string> made = {"Zeta",
                                         "\x80uro",
                                         "\xDC"
                                         "ber",
                                         "\x9A"
                                         "alter",
                                         "_x",
                                         "alpha",
                                         "\xFF"
                                         "y"};
  const std::vector<std::string> asked = {"ZETA",
                                          "\x80URO",
                                          "\xFC"
                                          "BER",
                                          "\x8A"
                                          "ALTER",
                                          "_X",
                                          "ALPHA",
                                          "\x9F"
                                          "Y"};
  std::vector<std::string> order[2];
  std::vector<Status> opened[2];
  RegistryApi* apis[2] = {&win, &mem};
  for (int i = 0; i < 2; ++i) {
    RegistryApi& a = *apis[i];
    for (const std::string& name : made) {
      Key k = 0;
      ASSERT_EQ(a.CreateKeyEx(kCurrentUser, base + "\\" + name, 0, kKeyAllAccess, &k, nullptr), kSuccess);
      a.CloseKey(k);
    }
    for (const std::string& name : asked) {
      Key k = 0;
      opened[i].push_back(a.OpenKeyEx(kCurrentUser, base + "\\" + name, kKeyRead, &k));
      if (opened[i].back() == kSuccess) a.CloseKey(k);
    }
    Key parent = 0;
    ASSERT_EQ(a.OpenKeyEx(kCurrentUser, base, kKeyRead, &parent), kSuccess);
    char name[64];
    for (std::uint32_t n = 0;; ++n) {
      std::uint32_t len = sizeof name;
      if (a.EnumKeyEx(parent, n, name, &len) != kSuccess) break;
      order[i].emplace_back(name, len);
    }
    a.CloseKey(parent);
  }
  EXPECT_EQ(opened[0], std::vector<Status>(asked.size(), kSuccess));
  EXPECT_EQ(opened[1], opened[0]);
  EXPECT_EQ(order[0].size(), made.size());
  EXPECT_EQ(order[1], order[0]);
  EXPECT_EQ(mem.OpenHandleCount(), 0u);
}

}  // namespace
}  // namespace vsk::reg
